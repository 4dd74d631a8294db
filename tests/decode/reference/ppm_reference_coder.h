// The PPM range decoder as it stood before its speed work: the reference the
// optimised decoder is compared with. Test-only; keep it unchanged.
#pragma once

#include <cstdint>

#include "decode/range_decoder.h"

namespace zeq::reference {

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

  // Both return 0xFFFFFFFF instead of dividing by zero (only corrupt input
  // gets there), which every caller treats as out of range.
  uint32_t PeekCount() {
    if (total == 0) return 0xFFFFFFFFu;
    span /= total;
    if (span == 0) return 0xFFFFFFFFu;
    return (value - bottom) / span;
  }

  uint32_t PeekCountShifted() {
    span >>= 14;
    if (span == 0) return 0xFFFFFFFFu;
    return (value - bottom) / span;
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

}  // namespace zeq::reference
