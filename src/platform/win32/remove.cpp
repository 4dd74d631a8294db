#include "platform/remove.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <string>

namespace zeq::os {

namespace {

constexpr int kMaxDepth = 256;

// Removes every junction and folder link inside the tree, as links, before
// the shell deletes the rest: the shell's delete may walk into them (Wine's
// does). False when one of them stays, so that the caller leaves the tree.
bool RemoveLinksInside(const std::string& folder, int depth) {
  if (depth > kMaxDepth) return false;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = folder + "\\" + name;
    DWORD a = found.dwFileAttributes;
    if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      bool removed = (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryA(path.c_str()) != 0
                                                         : DeleteFileA(path.c_str()) != 0;
      ok = ok && (removed || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES);
    } else if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      ok = RemoveLinksInside(path, depth + 1) && ok;
    }
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return ok;
}

}  // namespace

bool RemoveTree(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  // A junction or folder link goes by itself, never with what it points to.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryA(path) != 0
                                                        : DeleteFileA(path) != 0;
  }
  if (!RemoveLinksInside(path, 0)) return false;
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
