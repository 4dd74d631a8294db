// Permission bits and symbolic links over lstat, chmod, symlink, readlink.
#include "platform/unix_entries.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/native_name.h"

namespace zeq::os {

namespace {

// The umask can only be read by setting it; 022 is in force only until the next call puts the
// original back.
mode_t CurrentUmask() {
  mode_t m = ::umask(022);
  ::umask(m);
  return m;
}

}  // namespace

bool HasUnixEntries() {
  return true;
}

bool SetUnixPermissions(const char* name, const char16_t* wide, uint32_t mode) {
  std::string path = NativeName(name, wide);
  struct stat st;
  // lstat reports a final link as the link itself rather than its target, so links are refused
  // here.
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  // The mask 0777 drops set-id and sticky bits, then the umask removes more: mode 0777 with umask
  // 022 gives 0755.
  mode_t wanted = static_cast<mode_t>(mode & 0777) & ~CurrentUmask();
  // chmod is skipped when all bits, special ones included, already match.
  if ((st.st_mode & 07777) == wanted) return true;
  return ::chmod(path.c_str(), wanted) == 0;
}

bool MakeSymbolicLink(const char* target, const char* name, const char16_t* wide) {
  std::string path = NativeName(name, wide);
  return ::symlink(target, path.c_str()) == 0;
}

bool IsSymbolicLink(const char* name, const char16_t* wide) {
  std::string path = NativeName(name, wide);
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool ReadSymbolicLink(const char* name, const char16_t* wide, std::string& target) {
  std::string path = NativeName(name, wide);
  char buffer[4096];
  ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  // readlink adds no terminator, and a result that fills the whole buffer may be cut short, so it
  // counts as failure.
  if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) return false;
  target.assign(buffer, static_cast<size_t>(n));
  return true;
}

}  // namespace zeq::os
