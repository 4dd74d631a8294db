#include "decode/huff_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zeq::test {
namespace {

// The decoding rule worked from the code lengths alone, with nothing taken
// from the table under test. A set that is not over-full is a canonical
// prefix code: codes are handed out in order of length, then symbol, each one
// the previous plus one (shifted left at each new length). A window that
// starts with no code takes 15 bits and lands past the symbols that have a
// code: on a cleared entry (symbol 0) below the alphabet size, else on the
// first symbol.
struct CanonicalCode {
  struct Code {
    uint32_t bits, length, symbol;
  };
  std::vector<Code> codes;
  uint32_t alphabet = 0;
  uint32_t shorterThan15 = 0;  // codes of up to 14 bits
  uint32_t end14 = 0;          // their 16-bit left-aligned end

  explicit CanonicalCode(const std::vector<uint8_t>& lengths) : alphabet(uint32_t(lengths.size())) {
    uint32_t next = 0;
    for (uint32_t len = 1; len <= 15; ++len) {
      for (uint32_t sym = 0; sym < lengths.size(); ++sym) {
        if ((lengths[sym] & 15) != len) continue;
        codes.push_back({next, len, sym});
        ++next;
        if (len <= 14) {
          ++shorterThan15;
          end14 += 1u << (16 - len);
        }
      }
      next <<= 1;
    }
  }

  bool OverFull() const {
    uint32_t space = 0;
    for (const Code& c : codes) space += 1u << (15 - c.length);
    return space > (1u << 15);
  }

  // (symbol << 4) | length for every 16-bit window: each code owns the
  // windows that start with it.
  std::vector<uint32_t> AllWindows() const {
    std::vector<uint32_t> out(65536, 0);
    std::vector<bool> owned(65536, false);
    for (const Code& c : codes) {
      uint32_t from = c.bits << (16 - c.length), to = (c.bits + 1) << (16 - c.length);
      for (uint32_t w = from; w < to; ++w) {
        out[w] = (c.symbol << 4) | c.length;
        owned[w] = true;
      }
    }
    for (uint32_t w = 0; w < 65536; ++w) {
      if (owned[w]) continue;
      uint32_t index = shorterThan15 + (((w & 0xFFFE) - end14) >> 1);
      uint32_t symbol = index >= alphabet      ? (codes.empty() ? 0 : codes[0].symbol)
                        : index < codes.size() ? codes[index].symbol
                                               : 0;
      out[w] = (symbol << 4) | 15;
    }
    return out;
  }
};

// For over-full sets there is no prefix code; the rule is the one of the
// description: bounds per length clamped to 16 bits, the first length whose
// bound lies above the window, and an index counted from that length's first
// symbol. Written out again here from the lengths.
struct DescribedRule {
  uint32_t limit[16] = {}, first[16] = {};
  std::vector<uint32_t> inOrder;

  explicit DescribedRule(const std::vector<uint8_t>& lengths) {
    uint32_t count[16] = {};
    for (uint8_t l : lengths) count[l & 15]++;
    count[0] = 0;
    for (uint32_t len = 1; len <= 15; ++len)
      for (uint32_t sym = 0; sym < lengths.size(); ++sym)
        if ((lengths[sym] & 15) == len) inOrder.push_back(sym);
    inOrder.resize(lengths.size(), 0);
    uint32_t n = 0;
    for (uint32_t len = 1; len <= 15; ++len) {
      n = 2 * (n + count[len]);
      limit[len] = std::min<uint32_t>(n << (15 - len), 65535);
      first[len] = first[len - 1] + count[len - 1];
    }
  }

  uint32_t Decode(uint32_t peek) const {
    uint32_t w = peek & 0xFFFE, L = 15;
    for (uint32_t len = 1; len <= 14; ++len) {
      if (w < limit[len]) {
        L = len;
        break;
      }
    }
    uint32_t index = first[L] + ((w - limit[L - 1]) >> (16 - L));
    return inOrder[index < inOrder.size() ? index : 0] << 4 | L;
  }
};

void ExpectLookupMatchesReference(const HuffTable& t, const std::vector<uint8_t>& lengths) {
  CanonicalCode code(lengths);
  bool overFull = code.OverFull();
  DescribedRule rule(lengths);
  std::vector<uint32_t> canonical;
  if (!overFull) canonical = code.AllWindows();
  for (uint32_t w = 0; w < 65536; ++w) {
    uint32_t want = overFull ? rule.Decode(w) : canonical[w];
    uint32_t e = LookupHuff(t, w);
    ASSERT_EQ(e >> 4, want >> 4) << std::hex << w << (overFull ? " over-full" : "");
    ASSERT_EQ(e & 15, want & 15) << std::hex << w;
  }
}

// Codes written out by hand: lengths 2, 0, 3, 3, 2, 2 for symbols 0..5 give
// 0 = 00, 4 = 01, 5 = 10, 2 = 110, 3 = 111; symbol 1 has none.
TEST(HuffTable, HandWrittenCodesDecodeFromABitStream) {
  const std::vector<uint8_t> lengths = {2, 0, 3, 3, 2, 2};
  HuffTable t;
  BuildHuffTable(t, lengths.data(), 6);
  // 5 2 0 3 4 4 2 = 10 110 00 111 01 01 110 -> 1011 0001 1101 0111 0(000 0000)
  const uint8_t stream[] = {0xB1, 0xD7, 0x00};
  BitReader r;
  r.Fill(stream, sizeof stream);
  const uint32_t want[] = {5, 2, 0, 3, 4, 4, 2};
  const int32_t bitsAfter[] = {2, 5, 7, 10, 12, 14, 17};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(DecodeHuff(r, t), want[i]) << i;
    EXPECT_EQ(r.bytePos * 8 + r.bitOffset, bitsAfter[i]) << i;
  }
  EXPECT_EQ(LookupHuff(t, 0x0000), (0u << 4) | 2);
  EXPECT_EQ(LookupHuff(t, 0x4000), (4u << 4) | 2);
  EXPECT_EQ(LookupHuff(t, 0xBFFF), (5u << 4) | 2);
  EXPECT_EQ(LookupHuff(t, 0xC000), (2u << 4) | 3);
  EXPECT_EQ(LookupHuff(t, 0xE000), (3u << 4) | 3);
  EXPECT_EQ(LookupHuff(t, 0xFFFF), (3u << 4) | 3);
  ExpectLookupMatchesReference(t, lengths);
}

// Beyond the first-lookup prefix: symbol k < 15 has k ones and a zero (k + 1
// bits), symbol 15 fifteen ones.
TEST(HuffTable, HandWrittenLongCodes) {
  std::vector<uint8_t> lengths(16, 0);
  for (uint32_t i = 0; i < 15; ++i) lengths[i] = static_cast<uint8_t>(i + 1);
  lengths[15] = 15;
  HuffTable t;
  BuildHuffTable(t, lengths.data(), 16);
  EXPECT_EQ(LookupHuff(t, 0b1111111111000000), (10u << 4) | 11);
  EXPECT_EQ(LookupHuff(t, 0b1111111111110000), (12u << 4) | 13);
  EXPECT_EQ(LookupHuff(t, 0b1111111111111100), (14u << 4) | 15);
  EXPECT_EQ(LookupHuff(t, 0b1111111111111110), (15u << 4) | 15);
  EXPECT_EQ(LookupHuff(t, 0b1111111111111111), (15u << 4) | 15);
  // 1111111111110 1111111111111 10: symbol 12 (13 bits), 15 (15 bits), then
  // the first bit of a 2-bit code.
  const uint8_t stream[] = {0xFF, 0xF7, 0xFF, 0xF8, 0x00, 0x00};
  BitReader r;
  r.Fill(stream, sizeof stream);
  EXPECT_EQ(DecodeHuff(r, t), 12u);
  EXPECT_EQ(DecodeHuff(r, t), 15u);
  EXPECT_EQ(r.bytePos * 8 + r.bitOffset, 28);
  EXPECT_EQ(DecodeHuff(r, t), 1u);
  ExpectLookupMatchesReference(t, lengths);
}

TEST(HuffTable, AllZeroLengthsDecodeSymbolZeroWith15Bits) {
  std::vector<uint8_t> lengths(299, 0);
  HuffTable t;
  BuildHuffTable(t, lengths.data(), 299);
  for (uint32_t w : {0u, 0x1234u, 0xFFFFu}) {
    EXPECT_EQ(LookupHuff(t, w), 15u);
  }
  ExpectLookupMatchesReference(t, lengths);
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
  ExpectLookupMatchesReference(t, lengths);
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
    ExpectLookupMatchesReference(t, lengths);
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
    ExpectLookupMatchesReference(t, lengths);
  }
  // A complete code with lengths up to 15 (a Fibonacci-like skew).
  std::vector<uint8_t> skew(299, 0);
  for (uint32_t i = 0; i < 15; ++i) skew[i] = static_cast<uint8_t>(i + 1);
  skew[15] = 15;
  HuffTable t;
  BuildHuffTable(t, skew.data(), 299);
  ExpectLookupMatchesReference(t, skew);
  EXPECT_EQ(LookupHuff(t, 0x0000), (0u << 4) | 1);
  EXPECT_EQ(LookupHuff(t, 0xFFFE), (15u << 4) | 15);
}

}  // namespace
}  // namespace zeq::test
