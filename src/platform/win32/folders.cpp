/*
 * Folder queries over kernel32 and the shell: the current folder, full path names, shell special
 * folders chosen by number, and an unused name under the temporary folder. Each copies into a
 * fixed buffer and returns an empty string or false when the call fails or the result does not
 * fit.
 */
#include "platform/folders.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdio>

namespace zeq::os {

std::string CurrentFolder() {
  char buffer[1024];
  DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  // The call returns the length without the null when the path fits and the size it needs when
  // not, so n at or above the buffer size means it did not fit.
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

bool SetCurrentFolder(const char* path) {
  return SetCurrentDirectoryA(path) != 0;
}

std::string FullPathName(const char* name) {
  char buffer[1024];
  char* namePart = nullptr;
  DWORD n = GetFullPathNameA(name, sizeof buffer, buffer, &namePart);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// The item list is freed through the shell allocator obtained first, and that allocator is
// released on every path after SHGetMalloc succeeds.
bool SpecialFolderPath(int folder, std::string& path) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) return false;
  LPITEMIDLIST items = nullptr;
  bool ok = false;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, folder, &items)) && items != nullptr) {
    char buffer[MAX_PATH * 4] = {};
    if (SHGetPathFromIDListA(items, buffer) && buffer[0] != 0) {
      path = buffer;
      while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
      ok = true;
    }
    allocator->Free(items);
  }
  allocator->Release();
  return ok;
}

std::string NewTempFolder(const char* prefix) {
  char temp[1024];
  DWORD n = GetTempPathA(sizeof temp, temp);
  // The extra byte of room allows for the backslash that may be appended below.
  if (n == 0 || n >= sizeof temp - 1) return std::string();
  std::string base(temp, n);
  if (base.back() != '\\' && base.back() != '/') base += '\\';
  // Tries prefix0, prefix1 and so on and returns the first name with no file or folder behind it;
  // nothing is created here.
  for (unsigned number = 0; number < 1000000; ++number) {
    char candidate[1100];
    std::snprintf(candidate, sizeof candidate, "%s%s%u", base.c_str(), prefix, number);
    if (GetFileAttributesA(candidate) == INVALID_FILE_ATTRIBUTES) return candidate;
  }
  return std::string();
}

}  // namespace zeq::os
