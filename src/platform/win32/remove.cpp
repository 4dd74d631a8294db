#include "platform/remove.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <string>

namespace zeq::os {

bool RemoveTree(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  // A junction or folder link goes by itself, never with what it points to.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryA(path) != 0
                                                        : DeleteFileA(path) != 0;
  }
  std::string list(path);
  list.append(2, '\0');  // a list of one name, ended by two zeros
  SHFILEOPSTRUCTA op;
  std::memset(&op, 0, sizeof op);
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
  SHFileOperationA(&op);
  return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
}

bool RemoveEmptyFolder(const char* path) {
  return RemoveDirectoryA(path) != 0;
}

bool DeleteAtRestart(const char* path) {
  return MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

}  // namespace zeq::os
