// Bit reader over a private copy of filter bytecode or a filter record: most
// significant bit first. Reads past the copied bytes yield zero bits, so a
// malformed record or program can never read outside the copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "decode/var_number.h"

namespace zeq {

class FilterBitReader {
 public:
  FilterBitReader() = default;
  FilterBitReader(const uint8_t* data, size_t size, size_t copyLimit) {
    Assign(data, size, copyLimit);
  }

  void Assign(const uint8_t* data, size_t size, size_t copyLimit) {
    size_t n = size < copyLimit ? size : copyLimit;
    buffer_.assign(n + 3, 0);
    if (n != 0) std::memcpy(buffer_.data(), data, n);
    bytePos = 0;
    bitOffset = 0;
  }

  uint32_t Peek16() const {
    uint32_t b0 = ByteAt(bytePos), b1 = ByteAt(bytePos + 1), b2 = ByteAt(bytePos + 2);
    return (((b0 << 16) | (b1 << 8) | b2) >> (8 - bitOffset)) & 0xFFFF;
  }

  void Skip(uint32_t n) {
    n += bitOffset;
    bytePos += n >> 3;
    bitOffset = n & 7;
  }

  // 1 <= n <= 16.
  uint32_t ReadBits(uint32_t n) {
    uint32_t v = Peek16() >> (16 - n);
    Skip(n);
    return v;
  }

  uint32_t ReadVarNumber() { return ReadVarNumberFrom(*this); }

  uint32_t bytePos = 0;
  uint32_t bitOffset = 0;

 private:
  uint32_t ByteAt(uint32_t pos) const { return pos < buffer_.size() ? buffer_[pos] : 0; }

  std::vector<uint8_t> buffer_;
};

}  // namespace zeq
