// The least a Windows program must do to put a tree of files on disk: for
// each file create its folders once, create it, write it in one call, set
// its times, close it and set its attributes. Run under Wine it gives the
// floor an installer's extraction of the same tree is measured against.
// Usage: floor.exe LIST DATA
//   LIST: one line per file, "size filetime attributes relative\path";
//   DATA: the files' contents one after the other, in the list's order.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<char> ReadWhole(const char* name) {
  std::vector<char> bytes;
  HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size;
  if (GetFileSizeEx(h, &size)) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty() && (!ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got,
                                     nullptr) ||
                           got != bytes.size())) {
      bytes.clear();
    }
  }
  CloseHandle(h);
  return bytes;
}

std::wstring Wide(const std::string& s) {
  wchar_t buffer[1024];
  int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, buffer, 1024);
  return n > 0 ? std::wstring(buffer) : std::wstring();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor LIST DATA\n");
    return 2;
  }
  std::vector<char> list = ReadWhole(argv[1]);
  std::vector<char> data = ReadWhole(argv[2]);
  list.push_back('\0');
  std::set<std::wstring> folders;
  size_t at = 0;
  int files = 0;
  for (char* line = std::strtok(list.data(), "\r\n"); line != nullptr;
       line = std::strtok(nullptr, "\r\n")) {
    char* end = nullptr;
    unsigned long long size = std::strtoull(line, &end, 10);
    unsigned long long time = std::strtoull(end, &end, 10);
    unsigned long attributes = std::strtoul(end, &end, 10);
    while (*end == ' ') ++end;
    std::wstring name = Wide(end);
    if (name.empty() || at + size > data.size()) return 1;
    for (size_t slash = name.find(L'\\'); slash != std::wstring::npos;
         slash = name.find(L'\\', slash + 1)) {
      std::wstring folder = name.substr(0, slash);
      if (folders.insert(folder).second) CreateDirectoryW(folder.c_str(), nullptr);
    }
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    DWORD put = 0;
    if (size > 0 && !WriteFile(h, data.data() + at, static_cast<DWORD>(size), &put, nullptr)) {
      return 1;
    }
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(time);
    ft.dwHighDateTime = static_cast<DWORD>(time >> 32);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
    SetFileAttributesW(name.c_str(), attributes);
    at += size;
    ++files;
  }
  std::printf("%d files\n", files);
  return 0;
}
