// Carry-less range decoder of PPM blocks. Bytes come from the decoder input;
// all arithmetic wraps at 32 bits.
#pragma once

#include <cstdint>

namespace zeq {

// The byte input a PPM block reads from (header bytes and coder bytes).
class PpmByteSource {
 public:
  virtual uint8_t FetchByte() = 0;

 protected:
  ~PpmByteSource() = default;
};

class RangeDecoder {
 public:
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBottom = 1u << 15;

  void StartCoder(PpmByteSource* source) {
    input = source;
    bottom = 0;
    value = 0;
    span = 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) value = (value << 8) | input->FetchByte();
  }

  // Divides the span by `total` for the comparisons of CountBelow. False
  // instead of dividing by zero or leaving a zero span (only corrupt input
  // gets there), which every caller treats as a count out of range.
  bool ScaleSpan(uint32_t t) {
    total = t;
    if (t == 0) return false;
    span /= t;
    return span != 0;
  }

  // Whether the count, (value - bottom) / span rounded down, lies below `h`:
  // the same answer without the division, which would sit on the path to
  // the next context.
  bool CountBelow(uint32_t h) const { return value - bottom < uint64_t{h} * span; }

  // With a total of 1 << 14: whether the count lies below `limit` (< 1 << 14).
  // Same answer as comparing the divided count, without the division (a
  // zero span gives false, as an out-of-range count would).
  bool CountBelowShifted(uint32_t limit) {
    span >>= 14;
    return value - bottom < span * limit;
  }

  void Consume() {
    bottom += span * cumLow;
    span *= cumHigh - cumLow;
  }

  void Normalize() {
    for (;;) {
      if ((bottom ^ (bottom + span)) >= kTop) {
        if (span >= kBottom) return;
        span = (0u - bottom) & (kBottom - 1);
      }
      value = (value << 8) | input->FetchByte();
      span <<= 8;
      bottom <<= 8;
    }
  }

  uint32_t bottom = 0;
  uint32_t value = 0;
  uint32_t span = 0;
  uint32_t cumLow = 0;
  uint32_t cumHigh = 0;
  uint32_t total = 0;
  PpmByteSource* input = nullptr;
};

}  // namespace zeq
