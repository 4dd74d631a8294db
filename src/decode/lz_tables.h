// Length and distance slots of the LZ block format, shared by the decoder
// and the encoder.
#pragma once

#include <array>
#include <cstdint>

namespace zeq {

inline constexpr uint8_t kLengthBase[28] = {0,  1,  2,  3,   4,   5,   6,   7,  8,  10,
                                            12, 14, 16, 20,  24,  28,  32,  40, 48, 56,
                                            64, 80, 96, 112, 128, 160, 192, 224};
inline constexpr uint8_t kLengthExtra[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                             2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

// Distance slots carrying b extra bits, for b = 0..18.
inline constexpr uint8_t kDistSlotCounts[19] = {4, 2, 2, 2, 2, 2, 2,  2, 2, 2,
                                                2, 2, 2, 2, 2, 2, 14, 0, 12};

struct DistSlots {
  uint32_t base[60];
  uint8_t extra[60];
};

inline constexpr DistSlots MakeDistSlots() {
  DistSlots s{};
  uint32_t value = 0;
  int slot = 0;
  for (int b = 0; b < 19; ++b) {
    for (int k = 0; k < kDistSlotCounts[b]; ++k) {
      s.base[slot] = value;
      s.extra[slot] = static_cast<uint8_t>(b);
      ++slot;
      value += 1u << b;
    }
  }
  return s;
}

inline constexpr DistSlots kDistSlots = MakeDistSlots();

inline constexpr uint8_t kShortDistBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
inline constexpr uint8_t kShortDistExtra[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Distances from which a match is one byte, and two bytes, longer than its
// length code says.
inline constexpr uint32_t kLongDistance1 = 0x2000;
inline constexpr uint32_t kLongDistance2 = 0x40000;

}  // namespace zeq
