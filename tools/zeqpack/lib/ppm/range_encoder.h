// Carry-less range encoder: the exact inverse of the PPM blocks' range
// decoder. Every step mirrors the decoder's arithmetic (32-bit wrap), so the
// decoder's `bottom` follows the encoder's `low` byte for byte.
#pragma once

#include <cstdint>
#include <vector>

namespace zeq {

class RangeEncoder {
 public:
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBottom = 1u << 15;

  void Start(std::vector<uint8_t>* sink) {
    out = sink;
    low = 0;
    range = 0xFFFFFFFFu;
  }

  // False when the interval is empty (the model handed an unusable one).
  bool Encode(uint32_t cumLow, uint32_t cumHigh, uint32_t total) {
    if (total == 0 || cumLow >= cumHigh || cumHigh > total) return false;
    range /= total;
    if (range == 0) return false;
    low += cumLow * range;
    range *= cumHigh - cumLow;
    return true;
  }

  // For one-state contexts: a total of 2^14, scaled by a shift.
  bool EncodeShifted(uint32_t cumLow, uint32_t cumHigh) {
    if (cumLow >= cumHigh || cumHigh > (1u << 14)) return false;
    range >>= 14;
    low += cumLow * range;
    range *= cumHigh - cumLow;
    return true;
  }

  void Normalize() {
    for (;;) {
      if ((low ^ (low + range)) >= kTop) {
        if (range >= kBottom) return;
        range = (0u - low) & (kBottom - 1);
      }
      out->push_back(static_cast<uint8_t>(low >> 24));
      range <<= 8;
      low <<= 8;
    }
  }

  // The four bytes that let the decoder's look-ahead end inside the last
  // interval; the decoder has then read exactly what was written.
  void Finish() {
    for (int i = 0; i < 4; ++i) {
      out->push_back(static_cast<uint8_t>(low >> 24));
      low <<= 8;
    }
  }

  uint32_t low = 0;
  uint32_t range = 0xFFFFFFFFu;
  std::vector<uint8_t>* out = nullptr;
};

}  // namespace zeq
