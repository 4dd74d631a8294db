#include "decode/huff_table.h"

#include <cstring>

namespace zeq {

namespace {

// Smallest length L in 1..14 with w < limits[L], else 15.
uint32_t CodeLength(const uint32_t* limits, uint32_t w) {
  uint32_t L = 1;
  while (L < 15 && w >= limits[L]) ++L;
  return L;
}

uint32_t SymbolAt(const HuffTable& table, uint32_t w, uint32_t L) {
  uint32_t index = table.firstIndex[L] + ((w - table.limits[L - 1]) >> (16 - L));
  if (index >= table.symbolCount) index = 0;
  return table.symbols[index];
}

}  // namespace

uint32_t SearchHuff(const HuffTable& table, uint32_t w) {
  uint32_t L = CodeLength(table.limits, w);
  return (SymbolAt(table, w, L) << 4) | L;
}

void BuildHuffTable(HuffTable& table, const uint8_t* lengths, uint32_t count) {
  if (count > HuffTable::kMaxSymbols) count = HuffTable::kMaxSymbols;
  uint32_t lengthCount[16] = {};
  uint32_t nextIndex[16];
  for (uint32_t i = 0; i < count; ++i) {
    table.symbols[i] = 0;
    lengthCount[lengths[i] & 15]++;
  }
  lengthCount[0] = 0;
  table.limits[0] = 0;
  table.firstIndex[0] = 0;
  nextIndex[0] = 0;
  uint32_t n = 0;
  uint32_t unclampedLimit = 0;
  for (uint32_t L = 1; L < 16; ++L) {
    n = 2 * (n + lengthCount[L]);
    uint32_t m = n << (15 - L);
    unclampedLimit = m;
    table.limits[L] = m > 65535 ? 65535 : m;
    table.firstIndex[L] = table.firstIndex[L - 1] + lengthCount[L - 1];
    nextIndex[L] = table.firstIndex[L];
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t L = lengths[i] & 15;
    if (L != 0) table.symbols[nextIndex[L]++] = static_cast<uint16_t>(i);
  }
  table.symbolCount = count;

  // A set that is not over-full is a canonical code: each code of at most
  // kFastBits bits owns the run of prefixes that start with it, and every
  // other prefix needs the full search.
  if (unclampedLimit <= 65536) {
    std::memset(table.fast, 0, sizeof(table.fast));
    for (uint32_t len = 1; len <= static_cast<uint32_t>(HuffTable::kFastBits); ++len) {
      const uint32_t span = 1u << (HuffTable::kFastBits - len);
      uint32_t prefix = (table.limits[len - 1] >> (16 - len)) << (HuffTable::kFastBits - len);
      const uint32_t last = table.firstIndex[len] + lengthCount[len];
      for (uint32_t idx = table.firstIndex[len]; idx < last; ++idx, prefix += span) {
        const uint16_t entry = static_cast<uint16_t>((table.symbols[idx] << 4) | len);
        for (uint32_t k = 0; k < span; ++k) table.fast[prefix + k] = entry;
      }
    }
    return;
  }

  // Over-full sets: one lookup entry per kFastBits prefix, valid when every
  // 16-bit window with that prefix has the same code length and that length
  // fits the prefix; the symbol then depends on the prefix only. The limits
  // never decrease, so the length of the smallest window of each prefix is
  // found by one forward walk.
  constexpr uint32_t kShift = 16 - HuffTable::kFastBits;
  constexpr uint32_t kLowMask = ((1u << kShift) - 1) & 0xFFFE;
  uint32_t L = 1;
  for (uint32_t p = 0; p < (1u << HuffTable::kFastBits); ++p) {
    uint32_t low = p << kShift;
    while (L < 15 && low >= table.limits[L]) ++L;
    uint32_t high = low | kLowMask;
    if (L <= static_cast<uint32_t>(HuffTable::kFastBits) && high < table.limits[L]) {
      table.fast[p] = static_cast<uint16_t>((SymbolAt(table, low, L) << 4) | L);
    } else {
      table.fast[p] = 0;
    }
  }
}

}  // namespace zeq
