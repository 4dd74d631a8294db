// Writes the files of a volume set one after the other. Each volume is
// written under a temporary name and appears under its own when EndVolume
// finishes it; on failure Abandon removes every volume written, so no
// partial set is left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "zeqpack/lib/archive/safe_output.h"

namespace zeq {

class VolumeWriter {
 public:
  VolumeWriter() = default;
  virtual ~VolumeWriter() = default;
  VolumeWriter(const VolumeWriter&) = delete;
  VolumeWriter& operator=(const VolumeWriter&) = delete;

  virtual bool BeginVolume(const std::string& path);
  bool Write(const void* data, size_t size);
  // Overwrites bytes already written to the current volume.
  bool Patch(uint64_t offset, const void* data, size_t size);
  virtual bool EndVolume();
  virtual void Abandon();

  // Bytes written to the current volume.
  uint64_t Written() const { return written_; }
  const std::vector<std::string>& Paths() const { return paths_; }
  const std::string& LastError() const { return error_; }

 protected:
  bool Fail(const std::string& message);

  std::unique_ptr<SafeOutput> current_;
  std::FILE* out_ = nullptr;
  uint64_t written_ = 0;
  std::vector<std::string> finished_;
  std::vector<std::string> paths_;
  std::string error_;
};

}  // namespace zeq
