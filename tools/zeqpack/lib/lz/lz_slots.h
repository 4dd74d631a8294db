// Slot numbers of lengths and distances (the inverse of the decoder's base
// tables).
#pragma once

#include <cstdint>

#include "decode/lz_tables.h"

namespace zeq {

// Slot of a distance offset (distance - 1), 0..59.
inline uint32_t DistSlotOf(uint32_t offset) {
  if (offset < 4) return offset;
  if (offset < 131072) {
    uint32_t hb = 31 - __builtin_clz(offset);
    return 2 * hb + ((offset >> (hb - 1)) & 1);
  }
  if (offset < 1048576) return 34 + ((offset - 131072) >> 16);
  return 48 + ((offset - 1048576) >> 18);
}

struct LengthSlotTable {
  uint8_t slot[256];
};

inline constexpr LengthSlotTable MakeLengthSlotTable() {
  LengthSlotTable s{};
  for (uint32_t i = 0; i < 28; ++i) {
    uint32_t end = kLengthBase[i] + (1u << kLengthExtra[i]);
    for (uint32_t v = kLengthBase[i]; v < end && v < 256; ++v) s.slot[v] = static_cast<uint8_t>(i);
  }
  return s;
}
inline constexpr LengthSlotTable kLengthSlotTable = MakeLengthSlotTable();

// Slot of a coded length value 0..255.
inline uint32_t LengthSlotOf(uint32_t coded) {
  return kLengthSlotTable.slot[coded];
}

// The coded length value of a Match-form copy.
inline uint32_t CodedMatchLength(uint32_t length, uint32_t distance) {
  uint32_t coded = length - 3;
  if (distance >= kLongDistance1) coded--;
  if (distance >= kLongDistance2) coded--;
  return coded;
}

inline uint32_t ShortSlotOf(uint32_t distance) {
  uint32_t offset = distance - 1;
  uint32_t k = 7;
  while (kShortDistBase[k] > offset) --k;
  return k;
}

}  // namespace zeq
