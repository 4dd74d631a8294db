// Canonical prefix codes: construction from code lengths and symbol lookup.
#pragma once

#include <cstdint>

#include "decode/bit_reader.h"

namespace zeq {

struct HuffTable {
  // Prefixes of this many bits resolve with one lookup when the code they
  // start is no longer than that.
  static constexpr int kFastBits = 10;
  static constexpr uint32_t kMaxSymbols = 299;

  uint32_t symbolCount = 0;
  uint32_t limits[16] = {};
  uint32_t firstIndex[16] = {};
  uint16_t symbols[kMaxSymbols] = {};
  // (symbol << 4) | length, or 0 when the prefix needs the full search.
  uint16_t fast[1 << kFastBits] = {};
};

// No validation: over-full and incomplete length sets build a table that
// decodes like the canonical search does. `count` <= kMaxSymbols.
void BuildHuffTable(HuffTable& table, const uint8_t* lengths, uint32_t count);

// The full search for a 16-bit window `w` whose lowest bit is clear; returns
// (symbol << 4) | length.
uint32_t SearchHuff(const HuffTable& table, uint32_t w);

// Symbol and code length for the next 16 bits of input, (symbol << 4) | length.
inline uint32_t LookupHuff(const HuffTable& table, uint32_t peek16) {
  uint32_t e = table.fast[peek16 >> (16 - HuffTable::kFastBits)];
  if (e != 0) [[likely]]
    return e;
  return SearchHuff(table, peek16 & 0xFFFE);
}

inline uint32_t DecodeHuff(BitReader& reader, const HuffTable& table) {
  uint32_t e = LookupHuff(table, reader.Peek16());
  reader.Skip(e & 15);
  return e >> 4;
}

}  // namespace zeq
