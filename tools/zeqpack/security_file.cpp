/*
 * Loads the security descriptor file given to -acl into a byte vector and checks it with
 * SecurityDescriptorFits, reporting any problem on the error stream and returning the exit code to
 * end with.
 */
#include "security_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "exit_codes.h"
#include "extract/ntfs_security.h"

namespace zeq::cli {

namespace {

// Far more than any descriptor needs: its lists are limited to 64 KiB each.
constexpr size_t kMaxDescriptor = 1 << 18;

}  // namespace

int LoadSecurityFile(const std::string& path, std::vector<uint8_t>& descriptor) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "zeqpack: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return kExitOpenFailed;
  }
  // One byte more than the limit is read, so a file of 262145 bytes or more shows as n >
  // kMaxDescriptor and is rejected.
  descriptor.resize(kMaxDescriptor + 1);
  size_t n = std::fread(descriptor.data(), 1, descriptor.size(), in);
  bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    std::fprintf(stderr, "zeqpack: cannot read %s\n", path.c_str());
    return kExitOpenFailed;
  }
  // Shrunk to the bytes actually read before the check.
  descriptor.resize(n);
  if (n > kMaxDescriptor || !SecurityDescriptorFits(descriptor.data(), n)) {
    std::fprintf(stderr, "zeqpack: %s holds no self-relative security descriptor\n", path.c_str());
    return kExitFatal;
  }
  return kExitOk;
}

}  // namespace zeq::cli
