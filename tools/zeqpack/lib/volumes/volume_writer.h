// Writes the files of a volume set one after the other. Each volume is
// created by BeginVolume and finished by EndVolume; on failure Abandon
// removes every volume begun, so no partial set is left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zeq {

class VolumeWriter {
 public:
  VolumeWriter() = default;
  virtual ~VolumeWriter();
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

  std::FILE* out_ = nullptr;
  uint64_t written_ = 0;
  std::vector<std::string> paths_;
  std::string error_;
};

}  // namespace zeq
