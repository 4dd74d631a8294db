#include "decode/huff_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace zeq::test {
namespace {

// The canonical search, bit for bit, as the reference for the lookup table.
uint32_t ReferenceDecode(const HuffTable& t, uint32_t peek, uint32_t* length) {
  uint32_t w = peek & 0xFFFE;
  uint32_t L = 15;
  for (uint32_t k = 1; k <= 14; ++k) {
    if (w < t.limits[k]) {
      L = k;
      break;
    }
  }
  *length = L;
  uint32_t index = t.firstIndex[L] + ((w - t.limits[L - 1]) >> (16 - L));
  if (index >= t.symbolCount) index = 0;
  return t.symbols[index];
}

void ExpectLookupMatchesSearch(const HuffTable& t) {
  for (uint32_t w = 0; w < 65536; ++w) {
    uint32_t L;
    uint32_t sym = ReferenceDecode(t, w, &L);
    uint32_t e = LookupHuff(t, w);
    ASSERT_EQ(e >> 4, sym) << std::hex << w;
    ASSERT_EQ(e & 15, L) << std::hex << w;
  }
}

TEST(HuffTable, AllZeroLengthsDecodeSymbolZeroWith15Bits) {
  std::vector<uint8_t> lengths(299, 0);
  HuffTable t;
  BuildHuffTable(t, lengths.data(), 299);
  for (uint32_t w : {0u, 0x1234u, 0xFFFFu}) {
    EXPECT_EQ(LookupHuff(t, w), 15u);
  }
  ExpectLookupMatchesSearch(t);
}

TEST(HuffTable, LoneSymbolOfLengthOne) {
  std::vector<uint8_t> lengths(20, 0);
  lengths[13] = 1;
  HuffTable t;
  BuildHuffTable(t, lengths.data(), 20);
  EXPECT_EQ(LookupHuff(t, 0x0000), (13u << 4) | 1);
  EXPECT_EQ(LookupHuff(t, 0x7FFF), (13u << 4) | 1);
  // A 1 bit takes 15 bits; index 1 + ((w - 32768) >> 1) is a cleared entry
  // below 20 and wraps to index 0 (symbol 13) from there on.
  EXPECT_EQ(LookupHuff(t, 0x8000), 15u);
  EXPECT_EQ(LookupHuff(t, 0x8000 + 2 * 18), 15u);
  EXPECT_EQ(LookupHuff(t, 0x8000 + 2 * 19), (13u << 4) | 15);
  ExpectLookupMatchesSearch(t);
}

TEST(HuffTable, LookupEqualsSearchForCompleteOverfullAndIncompleteSets) {
  uint32_t x = 12345;
  auto next = [&]() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (int round = 0; round < 300; ++round) {
    uint32_t count = round % 3 == 0 ? 299 : round % 3 == 1 ? 60 : 20;
    std::vector<uint8_t> lengths(count);
    uint32_t maxLen = 1 + round % 15;
    uint32_t zeroShare = next() % 4;
    for (auto& l : lengths) l = (next() % 4 < zeroShare) ? 0 : 1 + next() % maxLen;
    HuffTable t;
    BuildHuffTable(t, lengths.data(), count);
    ExpectLookupMatchesSearch(t);
  }
  // Sets that are not over-full, as real streams carry: lengths drawn while
  // the code space allows, then (for complete sets) the space left filled
  // with codes of the longest length.
  for (int round = 0; round < 300; ++round) {
    uint32_t count = round % 3 == 0 ? 299 : round % 3 == 1 ? 60 : 28;
    std::vector<uint8_t> lengths(count, 0);
    uint32_t maxLen = 2 + round % 14;
    uint32_t space = 1u << 15;  // in units of a 15-bit code
    for (auto& l : lengths) {
      if (next() % 3 == 0) continue;
      uint32_t len = 1 + next() % maxLen;
      if ((1u << (15 - len)) <= space) {
        l = static_cast<uint8_t>(len);
        space -= 1u << (15 - len);
      }
    }
    if (round % 2 == 0) {
      for (auto& l : lengths) {
        if (l == 0 && space >= (1u << (15 - maxLen))) {
          l = static_cast<uint8_t>(maxLen);
          space -= 1u << (15 - maxLen);
        }
      }
    }
    HuffTable t;
    BuildHuffTable(t, lengths.data(), count);
    ExpectLookupMatchesSearch(t);
  }
  // A complete code with lengths up to 15 (a Fibonacci-like skew).
  std::vector<uint8_t> skew(299, 0);
  for (uint32_t i = 0; i < 15; ++i) skew[i] = static_cast<uint8_t>(i + 1);
  skew[15] = 15;
  HuffTable t;
  BuildHuffTable(t, skew.data(), 299);
  ExpectLookupMatchesSearch(t);
  EXPECT_EQ(LookupHuff(t, 0x0000), (0u << 4) | 1);
  EXPECT_EQ(LookupHuff(t, 0xFFFE), (15u << 4) | 15);
}

}  // namespace
}  // namespace zeq::test
