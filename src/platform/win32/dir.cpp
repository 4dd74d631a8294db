// Searches run through the wide calls; every supported system is of the NT
// family.
#include "platform/dir.h"

#include <windows.h>

#include <cstring>

namespace zeq::os {

namespace {

// Copies the wide search data into the entry; only the 8.3 name goes through the ANSI code page.
void FillEntry(const WIN32_FIND_DATAW& data, FindEntry& entry) {
  entry.wideUsed = true;
  static_assert(sizeof(entry.wideName) / sizeof(entry.wideName[0]) >= MAX_PATH);
  // cFileName holds MAX_PATH wide characters, and the static_assert guarantees wideName can take
  // them all.
  std::memcpy(entry.wideName, data.cFileName, sizeof(data.cFileName));
  entry.wideName[MAX_PATH - 1] = 0;
  // The 8.3 name is plain ASCII when it exists.
  int n = WideCharToMultiByte(CP_ACP, 0, data.cAlternateFileName, -1, entry.shortName,
                              sizeof(entry.shortName), nullptr, nullptr);
  // A failed conversion leaves an empty short name; a file without an 8.3 name also ends up with
  // an empty string.
  if (n == 0) entry.shortName[0] = 0;
  entry.attributes = data.dwFileAttributes;
  // Joins the high and low 32-bit halves; file times are joined the same way below.
  entry.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  auto time = [](const FILETIME& ft) {
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  };
  entry.creationTime = time(data.ftCreationTime);
  entry.lastAccessTime = time(data.ftLastAccessTime);
  entry.lastWriteTime = time(data.ftLastWriteTime);
}

}  // namespace

FindResult FindFirst(const char* mask, const char16_t* wideMask, FindHandle& handle,
                     FindEntry& entry) {
  // The handle is reset first, so it is kNoFind after any failure and FindClose can be called
  // regardless.
  handle = kNoFind;
  wchar_t converted[1024];
  const wchar_t* m = reinterpret_cast<const wchar_t*>(wideMask);
  // The wide mask wins; the narrow one is used only when the wide one is null or empty, and with
  // both empty nothing is searched.
  if (m == nullptr || m[0] == 0) {
    if (mask == nullptr || mask[0] == 0) return FindResult::NotFound;
    // converted holds 1024 wide units; a narrow mask that does not fit fails the conversion and
    // gives Failed.
    if (MultiByteToWideChar(CP_ACP, 0, mask, -1, converted, 1024) == 0) return FindResult::Failed;
    m = converted;
  }
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(m, &data);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A missing file, a missing folder and an empty listing all give NotFound; other errors, such
    // as denied access, give Failed.
    bool nothing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                   error == ERROR_NO_MORE_FILES;
    return nothing ? FindResult::NotFound : FindResult::Failed;
  }
  handle = reinterpret_cast<FindHandle>(h);
  FillEntry(data, entry);
  return FindResult::Found;
}

FindResult FindNext(FindHandle handle, FindEntry& entry) {
  WIN32_FIND_DATAW data;
  if (!FindNextFileW(reinterpret_cast<HANDLE>(handle), &data)) {
    // The end of the listing gives NotFound and any other error Failed; the entry is left
    // untouched in both cases.
    return GetLastError() == ERROR_NO_MORE_FILES ? FindResult::NotFound : FindResult::Failed;
  }
  FillEntry(data, entry);
  return FindResult::Found;
}

void FindClose(FindHandle handle) {
  // kNoFind is accepted, so callers can close after any FindFirst result.
  if (handle != kNoFind) ::FindClose(reinterpret_cast<HANDLE>(handle));
}

}  // namespace zeq::os
