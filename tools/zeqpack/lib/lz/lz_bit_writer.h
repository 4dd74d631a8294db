// Most-significant-bit-first writing of a packed stream.
#pragma once

#include <cstdint>
#include <vector>

namespace zeq {

class LzBitWriter {
 public:
  explicit LzBitWriter(std::vector<uint8_t>& out) : out_(out) {}

  // Appends the low `count` bits of `value`, highest first; count <= 32.
  void Put(uint32_t value, uint32_t count) {
    if (count == 0) return;
    acc_ = (acc_ << count) | (value & ((uint64_t{1} << count) - 1));
    bits_ += count;
    while (bits_ >= 8) {
      bits_ -= 8;
      out_.push_back(static_cast<uint8_t>(acc_ >> bits_));
    }
  }

  // Pads with zero bits to the next byte boundary.
  void AlignToByte() {
    if (bits_ != 0) Put(0, 8 - bits_);
  }

  uint64_t BitCount() const { return out_.size() * 8 + bits_; }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  uint32_t bits_ = 0;
};

}  // namespace zeq
