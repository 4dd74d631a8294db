// Memory-backed ends of a decoder, for tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "decode/packed_stream.h"

namespace zeq::test {

class MemorySource : public PackedSource {
 public:
  MemorySource() = default;
  explicit MemorySource(std::vector<uint8_t> data) : data_(std::move(data)) {}

  void Reset(std::vector<uint8_t> data) {
    data_ = std::move(data);
    pos_ = 0;
  }

  int32_t ReadPacked(uint8_t* buffer, int32_t count) override {
    ++reads;
    if (failAfter >= 0 && pos_ >= static_cast<size_t>(failAfter)) return -1;
    size_t n = std::min<size_t>(static_cast<size_t>(count), data_.size() - pos_);
    if (maxRead > 0) n = std::min<size_t>(n, static_cast<size_t>(maxRead));
    if (n > 0) std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }

  size_t Consumed() const { return pos_; }

  // Reads return at most this many bytes (0: no limit).
  int32_t maxRead = 0;
  // Reads fail once this many bytes were delivered (-1: never).
  int64_t failAfter = -1;
  int32_t reads = 0;

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

class MemorySink : public UnpackedSink {
 public:
  void WriteUnpacked(const uint8_t* data, size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
    ++writes;
  }

  std::vector<uint8_t> bytes;
  int32_t writes = 0;
};

}  // namespace zeq::test
