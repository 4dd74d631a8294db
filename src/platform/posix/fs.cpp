// Folder and attribute services over lstat/mkdir/chmod/utimensat. Nothing
// here follows a final symbolic link.
#include "platform/fs.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/posix/native_name.h"

namespace zeq::os {

namespace {

// The attribute bits that GetAttributes returns and SetAttributes reads.
constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrReparsePoint = 0x400;

constexpr int64_t kEpochDelta = 11644473600LL;  // seconds from 1601 to 1970

// The umask can only be read by setting it, so it is set and put back once and cached. Later umask
// changes are not seen here.
mode_t ProcessUmask() {
  static mode_t mask = [] {
    mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  return mask;
}

// Times are 100-nanosecond ticks since 1601, and null gives UTIME_OMIT so that time stays as it
// is. For example, 116444736000000000 gives second 0, nanosecond 0, and 15 more ticks add 1500
// nanoseconds.
struct timespec ToTimespec(const uint64_t* time) {
  struct timespec ts;
  if (time == nullptr) {
    ts.tv_sec = 0;
    ts.tv_nsec = UTIME_OMIT;
    return ts;
  }
  int64_t ticks = static_cast<int64_t>(*time);
  ts.tv_sec = static_cast<time_t>(ticks / 10000000 - kEpochDelta);
  ts.tv_nsec = static_cast<long>(ticks % 10000000) * 100;
  return ts;
}

}  // namespace

// 0777 is narrowed by the umask. ENOENT means a parent folder is missing, which the caller sees as
// PathMissing.
FolderResult CreateFolder(const char* name, const char16_t* wide) {
  std::string path = NativeName(name, wide);
  if (::mkdir(path.c_str(), 0777) == 0) return FolderResult::Created;
  return errno == ENOENT ? FolderResult::PathMissing : FolderResult::Failed;
}

uint32_t GetAttributes(const char* name, const char16_t* wide) {
  std::string path = NativeName(name, wide);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return kNoAttributes;
  // A link reports only this bit, never read-only or directory.
  if (S_ISLNK(st.st_mode)) return kAttrReparsePoint;
  uint32_t attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  return attributes;
}

bool SetAttributes(const char* name, const char16_t* wide, uint32_t attributes) {
  std::string path = NativeName(name, wide);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  // Folders keep their mode, and the call reports success.
  if (S_ISDIR(st.st_mode)) return true;
  mode_t mode = st.st_mode & 07777;
  // Read-only clears all three write bits. Otherwise owner write is added, and group or other
  // write is added only where that class can read and the umask allows it. For example, 0444 with
  // umask 022 gives 0644, and with umask 002 gives 0664.
  if ((attributes & kAttrReadOnly) != 0) {
    mode &= ~static_cast<mode_t>(0222);
  } else {
    mode |= S_IWUSR | (0022 & ~ProcessUmask() & (mode >> 1));
  }
  // Skips chmod when the mode would not change.
  if (mode == (st.st_mode & 07777)) return true;
  return ::chmod(path.c_str(), mode) == 0;
}

// The creation time is ignored because POSIX has no time of that kind to set.
bool SetFileTimes(FileHandle handle, const uint64_t*, const uint64_t* access,
                  const uint64_t* modification) {
  struct timespec times[2] = {ToTimespec(access), ToTimespec(modification)};
  return ::futimens(static_cast<int>(handle), times) == 0;
}

bool SetPathTimes(const char* name, const char16_t* wide, const uint64_t*, const uint64_t* access,
                  const uint64_t* modification) {
  std::string path = NativeName(name, wide);
  struct timespec times[2] = {ToTimespec(access), ToTimespec(modification)};
  // AT_SYMLINK_NOFOLLOW sets the times of a link itself, not of its target.
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool RenamePath(const char* from, const char16_t* fromWide, const char* to,
                const char16_t* toWide) {
  std::string source = NativeName(from, fromWide);
  std::string target = NativeName(to, toWide);
  // renameat2(RENAME_NOREPLACE) is not everywhere; link+unlink would not
  // move folders. The check below is enough for one thread.
  struct stat st;
  // lstat also counts a dangling link as an existing target.
  if (::lstat(target.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(source.c_str(), target.c_str()) == 0;
}

// Only relative names are checked. Each leading folder is examined with lstat, so "a/b/c" checks
// "a" and then "a/b", and the last part is never checked. An lstat error other than ENOENT or
// ENOTDIR counts as crossing a link.
bool PathCrossesLink(const char* name, const char16_t* wide) {
  std::string path = NativeName(name, wide);
  if (path.empty() || path[0] == '/') return false;
  for (size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (slash == 0) continue;
    std::string prefix = path.substr(0, slash);
    struct stat st;
    if (::lstat(prefix.c_str(), &st) != 0) {
      // Nothing exists from here on: no link can be on the way.
      if (errno == ENOENT || errno == ENOTDIR) return false;
      return true;
    }
    if (S_ISLNK(st.st_mode)) return true;
  }
  return false;
}

// Unlike the rest of this file, stat follows links here. Each read bit gains the matching execute
// bit, and the umask is then applied. For example, 0644 with umask 022 gives 0755.
bool MakeExecutable(const char* name) {
  std::string path = NativeName(name, nullptr);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // The umask is read fresh here by setting it and putting it back, not taken from ProcessUmask's
  // cache.
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t exec = (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2;
  return ::chmod(path.c_str(), (st.st_mode | exec) & ~mask & 07777) == 0;
}

}  // namespace zeq::os
