// Bits most significant first, and the variable-length numbers of filter
// records and filter bytecode (the writer's side of decode/var_number.h).
#pragma once

#include <cstdint>
#include <vector>

namespace zeq {

class VarBitWriter {
 public:
  void Put(uint32_t value, uint32_t bits) {
    for (uint32_t k = bits; k-- > 0;) {
      if (count_ % 8 == 0) bytes_.push_back(0);
      if ((value >> k) & 1) bytes_.back() |= uint8_t(0x80 >> (count_ % 8));
      ++count_;
    }
  }

  void PutVarNumber(uint32_t v) {
    if (v < 16) {
      Put(0, 2);
      Put(v, 4);
    } else if (v < 256) {
      Put(1, 2);
      Put(v, 8);
    } else if (v >= 0xFFFFFF00u) {
      Put(1, 2);
      Put(0, 4);
      Put(v & 0xFF, 8);
    } else if (v < 0x10000) {
      Put(2, 2);
      Put(v, 16);
    } else {
      Put(3, 2);
      Put(v >> 16, 16);
      Put(v & 0xFFFF, 16);
    }
  }

  uint32_t bitCount() const { return count_; }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t count_ = 0;
};

}  // namespace zeq
