// An archive held in memory but reachable by name, as the reader needs: an
// anonymous memory file, refilled per input and opened through its
// descriptor's /proc name. Nothing is ever written to a file system.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zeq::fuzz {

class MemoryArchive {
 public:
  MemoryArchive() {
    int fd = memfd_create("zeq-fuzz", MFD_CLOEXEC);
    if (fd < 0) return;
    // A high number: the names of "next volumes" made from this one
    // (/proc/self/fd/991, ...) name no other open file.
    fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 990);
    close(fd);
    if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryArchive() {
    if (fd_ >= 0) close(fd_);
  }
  MemoryArchive(const MemoryArchive&) = delete;
  MemoryArchive& operator=(const MemoryArchive&) = delete;

  // Replaces the contents with `prefix` followed by `data`; the name to open.
  const char* Fill(const uint8_t* prefix, size_t prefixSize, const uint8_t* data, size_t size) {
    if (fd_ < 0 || ftruncate(fd_, 0) != 0) return nullptr;
    if (!WriteAll(prefix, prefixSize, 0) || !WriteAll(data, size, prefixSize)) return nullptr;
    return path_.c_str();
  }

 private:
  bool WriteAll(const uint8_t* bytes, size_t size, size_t offset) {
    while (size > 0) {
      ssize_t n = pwrite(fd_, bytes, size, static_cast<off_t>(offset));
      if (n <= 0) return false;
      bytes += n;
      size -= static_cast<size_t>(n);
      offset += static_cast<size_t>(n);
    }
    return true;
  }

  int fd_ = -1;
  std::string path_;
};

}  // namespace zeq::fuzz
