/*
 * Maps the platform file interface onto Win32 handles. OpenFile turns an OpenMode into access,
 * share and creation flags for CreateFile. The handle it returns is passed unchanged to the read,
 * write, seek, length, truncate and close calls, which cast it back to HANDLE. A non-empty UTF-16
 * name takes precedence over the narrow name when opening and removing. Failures come back as
 * kNoFile, -1 or false, and LastError returns the system error behind them.
 */
#include "platform/file.h"

#include <windows.h>

namespace zeq::os {

namespace {

// A wide name counts only when it is non-null and non-empty; otherwise the narrow ANSI name is
// used.
bool UseWide(const char16_t* wide) {
  return wide != nullptr && wide[0] != 0;
}

HANDLE ToHandle(FileHandle h) {
  return reinterpret_cast<HANDLE>(h);
}

}  // namespace

FileHandle OpenFile(const char* name, const char16_t* wide, OpenMode mode, OpenFlags flags) {
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  DWORD share = FILE_SHARE_READ;
  // Every mode reads. Only Read can let other writers share the file. Create replaces an existing
  // file and CreateNew fails on one. ReadWrite keeps sharing at read only, so no one else can open
  // the file for writing meanwhile.
  switch (mode) {
    case OpenMode::Read:
      if (flags.shareWrite) share |= FILE_SHARE_WRITE;
      break;
    case OpenMode::ReadWrite:
      access |= GENERIC_WRITE;
      break;
    case OpenMode::Create:
      access |= GENERIC_WRITE;
      disposition = CREATE_ALWAYS;
      break;
    case OpenMode::CreateNew:
      access |= GENERIC_WRITE;
      disposition = CREATE_NEW;
      break;
  }
  HANDLE h = UseWide(wide) ? CreateFileW(reinterpret_cast<const wchar_t*>(wide), access, share,
                                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)
                           : CreateFileA(name, access, share, nullptr, disposition,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFile reports failure as INVALID_HANDLE_VALUE, not null, so it is translated to kNoFile
  // here.
  if (h == INVALID_HANDLE_VALUE) return kNoFile;
  return reinterpret_cast<FileHandle>(h);
}

void RemoveUnfinishedFiles() {}

bool CloseFile(FileHandle handle) {
  return CloseHandle(ToHandle(handle)) != 0;
}

int64_t ReadFile(FileHandle handle, void* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    // ReadFile takes a 32-bit count, so each call moves at most 1 GiB; a 3 GiB request takes three
    // calls.
    DWORD chunk = size - done > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size - done);
    DWORD got = 0;
    if (!::ReadFile(ToHandle(handle), static_cast<char*>(buffer) + done, chunk, &got, nullptr)) {
      // A failure after some bytes arrived reports the partial count, so -1 means nothing at all
      // was read.
      return done > 0 ? static_cast<int64_t>(done) : -1;
    }
    // A successful read of zero bytes means end of file, and the loop stops with what it has.
    if (got == 0) break;
    done += got;
  }
  return static_cast<int64_t>(done);
}

int64_t WriteFile(FileHandle handle, const void* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    DWORD chunk = size - done > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size - done);
    DWORD put = 0;
    if (!::WriteFile(ToHandle(handle), static_cast<const char*>(data) + done, chunk, &put,
                     nullptr)) {
      return done > 0 ? static_cast<int64_t>(done) : -1;
    }
    done += put;
  }
  return static_cast<int64_t>(done);
}

bool SeekFile(FileHandle handle, int64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = position;
  // The position counts from the start of the file; SetFilePointerEx rejects a negative one.
  return SetFilePointerEx(ToHandle(handle), to, nullptr, FILE_BEGIN) != 0;
}

int64_t TellFile(FileHandle handle) {
  LARGE_INTEGER zero, now;
  zero.QuadPart = 0;
  // Moving by zero from the current position reports where the pointer is without changing it.
  if (!SetFilePointerEx(ToHandle(handle), zero, &now, FILE_CURRENT)) return -1;
  return now.QuadPart;
}

int64_t FileLength(FileHandle handle) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(ToHandle(handle), &size)) return -1;
  return size.QuadPart;
}

bool TruncateFile(FileHandle handle) {
  // The file ends at the current pointer, so the caller seeks to the wanted length first.
  return SetEndOfFile(ToHandle(handle)) != 0;
}

bool IsCharacterDeviceOrPipe(FileHandle handle) {
  DWORD type = GetFileType(ToHandle(handle));
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

bool RemoveFile(const char* name, const char16_t* wide) {
  return UseWide(wide) ? DeleteFileW(reinterpret_cast<const wchar_t*>(wide)) != 0
                       : DeleteFileA(name) != 0;
}

uint32_t LastError() {
  return GetLastError();
}
void SetLastError(uint32_t value) {
  ::SetLastError(value);
}

}  // namespace zeq::os
