// Extended attributes over the l*xattr calls; no security descriptors or
// privileges exist here.
#include "platform/file_metadata.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/posix/native_name.h"

namespace zeq::os {

namespace {

// The size leaves out the terminator, so it is 5.
constexpr char kUserPrefix[] = "user.";
constexpr size_t kUserPrefixSize = sizeof kUserPrefix - 1;

// A null reason means the caller wants no text.
void SetReason(std::string* reason, int error) {
  if (reason != nullptr) *reason = ::strerror(error);
}

// Both names are checked because platforms may give them different values.
bool IsUnsupported(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP;
}

// The file's owner may write to it once the owner write bit is back; root
// needs no such help.
bool OwnerLacksWrite(const std::string& path, struct stat& st) {
  // lstat is used so that a link is never followed, and it fills st so the caller can restore the
  // exact mode. This is true only for a non-link that the effective user owns and that has no
  // owner write bit.
  return ::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & S_IWUSR) == 0;
}

}  // namespace

bool HasNtfsData() {
  return false;
}

PrivilegeToken OpenPrivilegeToken() {
  return nullptr;
}

bool EnableTokenPrivilege(PrivilegeToken, const char*) {
  return false;
}

void ClosePrivilegeToken(PrivilegeToken) {}

bool ApplySecurityDescriptor(const char*, const char16_t*, uint32_t, const void*) {
  return false;
}

AttributeResult SetExtendedAttribute(const char* name, const char16_t* wide, const char* attribute,
                                     const void* value, size_t size, std::string* reason) {
  std::string path = NativeName(name, wide);
  int rc = ::lsetxattr(path.c_str(), attribute, value, size, 0);
  int error = errno;
  struct stat st;
  // Only a permission error on a file of this kind gets a retry. Owner write is added, the set is
  // tried again, and then the original mode bits are put back. The retry's errno is the one
  // reported.
  if (rc != 0 && (error == EACCES || error == EPERM) && OwnerLacksWrite(path, st)) {
    if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0) {
      rc = ::lsetxattr(path.c_str(), attribute, value, size, 0);
      error = errno;
      ::chmod(path.c_str(), st.st_mode & 07777);
    }
  }
  if (rc == 0) return AttributeResult::Set;
  SetReason(reason, error);
  if (IsUnsupported(error)) return AttributeResult::Unsupported;
  // E2BIG, ERANGE and ENOSPC all mean the value or the file's attribute space is too big, and the
  // caller sees them as TooLarge.
  if (error == E2BIG || error == ERANGE || error == ENOSPC) return AttributeResult::TooLarge;
  return AttributeResult::Failed;
}

// Keeps only names in the user namespace. A file system without extended attributes yields an
// empty list and true.
bool ListUserAttributes(const char* path, std::vector<std::string>& names, std::string* reason) {
  names.clear();
  std::vector<char> list;
  for (;;) {
    // The first call asks for the size and the second fills the buffer. An ERANGE on the second
    // call means the list grew in between, so the loop starts over.
    ssize_t size = ::llistxattr(path, nullptr, 0);
    if (size < 0) {
      if (IsUnsupported(errno)) return true;
      SetReason(reason, errno);
      return false;
    }
    // The extra byte keeps the buffer non-empty even when the list size is 0.
    list.resize(static_cast<size_t>(size) + 1);
    size = ::llistxattr(path, list.data(), list.size());
    if (size < 0 && errno == ERANGE) continue;  // it grew in between
    if (size < 0) {
      SetReason(reason, errno);
      return false;
    }
    list.resize(static_cast<size_t>(size));
    break;
  }
  // The list holds names that each end in NUL. For example, "user.a\0security.b\0" gives
  // {"user.a"}.
  for (size_t at = 0; at < list.size();) {
    size_t end = at;
    while (end < list.size() && list[end] != '\0') ++end;
    std::string entry(list.data() + at, end - at);
    if (entry.compare(0, kUserPrefixSize, kUserPrefix) == 0) names.push_back(entry);
    at = end + 1;
  }
  return true;
}

// Unlike ListUserAttributes, a missing attribute or missing support returns false with a reason.
// The value ends up sized to exactly the bytes read.
bool GetExtendedAttribute(const char* path, const char* attribute, std::vector<uint8_t>& value,
                          std::string* reason) {
  for (;;) {
    ssize_t size = ::lgetxattr(path, attribute, nullptr, 0);
    if (size < 0) {
      SetReason(reason, errno);
      return false;
    }
    value.resize(static_cast<size_t>(size));
    size = ::lgetxattr(path, attribute, value.data(), value.size());
    if (size < 0 && errno == ERANGE) continue;
    if (size < 0) {
      SetReason(reason, errno);
      return false;
    }
    value.resize(static_cast<size_t>(size));
    return true;
  }
}

}  // namespace zeq::os
