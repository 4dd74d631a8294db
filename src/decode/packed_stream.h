// The two ends a decoder talks to. The extraction's data pipe implements both;
// tests and the archiver use memory-backed versions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

class PackedSource {
 public:
  // Places up to `count` packed bytes in `buffer`; returns the number placed,
  // 0 once the entry's packed data is exhausted, or -1 on failure. The buffer
  // has room for `count` rounded up to a multiple of 16.
  virtual int32_t ReadPacked(uint8_t* buffer, int32_t count) = 0;

 protected:
  ~PackedSource() = default;
};

class UnpackedSink {
 public:
  virtual void WriteUnpacked(const uint8_t* data, size_t size) = 0;

 protected:
  ~UnpackedSink() = default;
};

}  // namespace zeq
