// Folder and attribute services over the kernel32 name calls; the W forms
// whenever a wide name is given.
#include "platform/fs.h"

#include <windows.h>

#include <string>

namespace zeq::os {

namespace {

// A wide name counts only when it is non-null and non-empty.
bool UseWide(const char16_t* wide) {
  return wide != nullptr && wide[0] != 0;
}

// char16_t and wchar_t are both 16-bit UTF-16 units on Windows, so the pointer is reused without
// conversion.
const wchar_t* W(const char16_t* s) {
  return reinterpret_cast<const wchar_t*>(s);
}

// Splits the 64-bit count of 100-nanosecond intervals into FILETIME's low and high halves.
FILETIME ToFileTime(uint64_t t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(t);
  ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return ft;
}

// SetFileTime with absent times passed as null.
bool ApplyTimes(HANDLE h, const uint64_t* creation, const uint64_t* access,
                const uint64_t* modification) {
  // Each FILETIME is filled only when its pointer is given. An absent time reaches SetFileTime as
  // null, which leaves that time unchanged.
  FILETIME c, a, m;
  if (creation != nullptr) c = ToFileTime(*creation);
  if (access != nullptr) a = ToFileTime(*access);
  if (modification != nullptr) m = ToFileTime(*modification);
  return SetFileTime(h, creation != nullptr ? &c : nullptr, access != nullptr ? &a : nullptr,
                     modification != nullptr ? &m : nullptr) != 0;
}

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

}  // namespace

FolderResult CreateFolder(const char* name, const char16_t* wide) {
  BOOL ok = UseWide(wide) ? CreateDirectoryW(W(wide), nullptr) : CreateDirectoryA(name, nullptr);
  if (ok) return FolderResult::Created;
  DWORD error = GetLastError();
  // Only a missing parent gives PathMissing; any other failure, such as ERROR_ALREADY_EXISTS for
  // an existing folder, gives Failed.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FolderResult::PathMissing
                                                                        : FolderResult::Failed;
}

uint32_t GetAttributes(const char* name, const char16_t* wide) {
  DWORD a = UseWide(wide) ? GetFileAttributesW(W(wide)) : GetFileAttributesA(name);
  // Failure is reported as kNoAttributes rather than the raw INVALID_FILE_ATTRIBUTES.
  return a == INVALID_FILE_ATTRIBUTES ? kNoAttributes : static_cast<uint32_t>(a);
}

bool SetAttributes(const char* name, const char16_t* wide, uint32_t attributes) {
  return (UseWide(wide) ? SetFileAttributesW(W(wide), attributes)
                        : SetFileAttributesA(name, attributes)) != 0;
}

bool SetFileTimes(FileHandle handle, const uint64_t* creation, const uint64_t* access,
                  const uint64_t* modification) {
  return ApplyTimes(reinterpret_cast<HANDLE>(handle), creation, access, modification);
}

bool SetPathTimes(const char* name, const char16_t* wide, const uint64_t* creation,
                  const uint64_t* access, const uint64_t* modification) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  // Backup semantics let CreateFile open a folder, and the reparse-point flag opens a link itself
  // rather than its target, so the times go onto the named entry.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE h =
      UseWide(wide)
          ? CreateFileW(W(wide), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, flags, nullptr)
          : CreateFileA(name, GENERIC_WRITE, share, nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = ApplyTimes(h, creation, access, modification);
  CloseHandle(h);
  return ok;
}

bool RenamePath(const char* from, const char16_t* fromWide, const char* to,
                const char16_t* toWide) {
  // If either name has a wide form, both go through MoveFileW. The narrow one is converted from
  // the ANSI code page into 1024 characters, and a failed conversion, including a name too long
  // for the buffer, returns false.
  if (UseWide(fromWide) || UseWide(toWide)) {
    std::wstring source, target;
    wchar_t buffer[1024];
    if (UseWide(fromWide)) {
      source = W(fromWide);
    } else if (MultiByteToWideChar(CP_ACP, 0, from, -1, buffer, 1024) > 0) {
      source = buffer;
    } else {
      return false;
    }
    if (UseWide(toWide)) {
      target = W(toWide);
    } else if (MultiByteToWideChar(CP_ACP, 0, to, -1, buffer, 1024) > 0) {
      target = buffer;
    } else {
      return false;
    }
    return MoveFileW(source.c_str(), target.c_str()) != 0;
  }
  return MoveFileA(from, to) != 0;
}

bool PathCrossesLink(const char* name, const char16_t* wide) {
  wchar_t buffer[1024];
  std::wstring path;
  if (UseWide(wide)) {
    path = W(wide);
  } else if (MultiByteToWideChar(CP_ACP, 0, name, -1, buffer, 1024) > 0) {
    path = buffer;
  } else {
    return false;
  }
  if (path.empty() || IsSeparator(path[0]) || (path.size() >= 2 && path[1] == L':')) return false;
  // Each separator ends a prefix that is looked up, so a\b\c checks a, then a\b, but not the full
  // path. A missing prefix stops with false, and any reparse point among them gives true.
  for (size_t i = 1; i < path.size(); ++i) {
    if (!IsSeparator(path[i])) continue;
    std::wstring prefix = path.substr(0, i);
    DWORD a = GetFileAttributesW(prefix.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
  }
  return false;
}

bool MakeExecutable(const char*) {
  return true;
}

}  // namespace zeq::os
