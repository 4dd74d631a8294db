// Tree removal through file descriptors: every folder is opened with
// O_NOFOLLOW relative to its parent, so a link met anywhere (or swapped in
// while we work) is unlinked itself and what it points to is left alone.
#include "platform/remove.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/posix/native_name.h"

namespace zeq::os {

namespace {

constexpr int kMaxDepth = 256;

// Removes everything inside the open folder `fd` (closed here).
void EmptyFolder(int fd, int depth) {
  // Entries of a folder without write permission cannot be removed.
  struct stat st;
  if (::fstat(fd, &st) == 0 && (st.st_mode & S_IWUSR) == 0) ::fchmod(fd, st.st_mode | S_IRWXU);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  std::vector<std::string> names;
  while (struct dirent* e = ::readdir(dir)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  for (const std::string& n : names) {
    if (::unlinkat(fd, n.c_str(), 0) == 0) continue;
    if (errno != EISDIR && errno != EPERM) continue;
    if (depth >= kMaxDepth) continue;
    int child = ::openat(fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) continue;
    EmptyFolder(child, depth + 1);
    ::unlinkat(fd, n.c_str(), AT_REMOVEDIR);
  }
  ::closedir(dir);
}

}  // namespace

bool RemoveTree(const char* path) {
  std::string name = NativeName(path, nullptr);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  if (name.empty()) return false;
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlink(name.c_str()) == 0;
  int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  EmptyFolder(fd, 0);
  return ::rmdir(name.c_str()) == 0 || errno == ENOENT;
}

bool RemoveEmptyFolder(const char* path) {
  return ::rmdir(NativeName(path, nullptr).c_str()) == 0;
}

bool DeleteAtRestart(const char*) {
  return false;  // no such service: a moved-aside file stays until removed by hand
}

}  // namespace zeq::os
