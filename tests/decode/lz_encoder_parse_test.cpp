// The LZ encoder's match finder and parsers: the finder reports exactly the
// nearest match of each length, long repeats stay in reach when their prefix
// is common, and every parse round-trips on the inputs that stress it
// (history slides, solid entries, runs, incompressible data).
#include <gtest/gtest.h>

#include <string>

#include "lz_test_support.h"
#include "zeqpack/lib/lz/lz_encoder.h"
#include "zeqpack/lib/lz/lz_match_finder.h"
#include "zeqpack/lib/lz/lz_tokens.h"

namespace zeq::test {
namespace {

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

std::vector<uint8_t> Packed(LzEncoder& enc, const std::vector<uint8_t>& input, bool solid = false) {
  std::vector<uint8_t> packed;
  enc.Encode(input.data(), input.size(), solid, packed);
  return packed;
}

// Small alphabet: many repeats of every length at many distances.
std::vector<uint8_t> Repetitive(size_t n, uint32_t seed) {
  std::vector<uint8_t> v = PseudoRandomBytes(n, seed, 4);
  for (size_t i = 64; i < n; i += 97) {
    size_t len = std::min<size_t>(40, n - i);
    std::copy(v.begin() + static_cast<long>(i - 64), v.begin() + static_cast<long>(i - 64 + len),
              v.begin() + static_cast<long>(i));
  }
  return v;
}

TEST(LzMatchFinder, RowMatchesTakesEntriesInRangeWithTheTag) {
  // Entries are a stamp above a 5-bit tag, compared unsigned: the top bit
  // set must not make an entry low.
  alignas(16) const uint32_t row[8] = {0xF0000063u, 0x80000043u, 0x7FFFFFE3u, 0x00000103u,
                                       0x00000044u, 0x00000023u, 0x00000020u, 0};
  struct Case {
    uint32_t lowest, below, tag, mask;
  };
  const Case cases[] = {
      {0x20, 0xFFFFFFE0u, 3, 0b00101111},         // all in reach: tag 3 everywhere but 4, 6, 7
      {0x20, 0xF0000060u, 3, 0b00101110},         // below is exclusive
      {0x80000040u, 0xFFFFFFE0u, 3, 0b00000011},  // both above the top bit
      {0x7FFFFFE0u, 0x80000040u, 3, 0b00000100},  // across the top bit
      {0x40, 0x60, 4, 0b00010000},
      {0x20, 0x80000000u, 0, 0b01000000},  // lowest is inclusive
      {0x200, 0x100, 3, 0},                // empty range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LzMatchFinder::RowMatches(row, 8, c.lowest, c.below, c.tag), c.mask)
        << std::hex << c.lowest << " " << c.below << " " << c.tag;
  }
}

TEST(LzMatchFinder, ReportsTheNearestMatchOfEachLength) {
  // Rows wide enough to hold every earlier position of a hash, so the
  // result must equal a search of all distances.
  std::vector<uint8_t> data = Repetitive(3000, 1);
  LzMatchFinder finder(16, 32, 32, LzMatchFinder::kMaxMatch);
  finder.Append(data.data(), data.size());
  LzMatch got[LzMatchFinder::kMaxMatches];
  size_t checked = 0;
  for (uint32_t pos = 1; pos + 300 < data.size(); pos += 7) {
    finder.InsertUpTo(pos);
    uint32_t n = finder.FindMatches(pos, LzMatchFinder::kMaxMatch, got);
    std::vector<LzMatch> want;
    uint32_t best = 3;  // candidates share four bytes
    for (uint32_t d = 1; d <= pos; ++d) {
      uint32_t len = finder.MatchLength(pos, d, LzMatchFinder::kMaxMatch);
      if (len > best) {
        best = len;
        want.push_back({len, d});
      }
    }
    // A row holds 32 positions: compare where no row can have overflowed.
    if (pos > 32 * 4) break;
    ASSERT_EQ(n, want.size()) << pos;
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ(got[i].length, want[i].length) << pos;
      EXPECT_EQ(got[i].distance, want[i].distance) << pos;
    }
    ++checked;
  }
  EXPECT_GT(checked, 10u);
}

TEST(LzMatchFinder, NearTablesPointAtTheLastOccurrence) {
  std::vector<uint8_t> data = {'a', 'b', 'c', 'x', 'a', 'b', 'c', 'a', 'b', 0, 0, 0, 0, 0, 0, 0};
  LzMatchFinder finder(16, 4, 4, 32);
  finder.Append(data.data(), data.size());
  finder.InsertUpTo(4);
  EXPECT_EQ(finder.NearTriple(4), 4u);  // "abc" at 0
  EXPECT_EQ(finder.NearPair(3), 0u);    // "xa" not seen before
  finder.InsertUpTo(7);
  EXPECT_EQ(finder.NearPair(7), 3u);  // "ab" at 4

  // A forgotten history leaves its entries behind: they must not point
  // before the new start, nor at other bytes.
  finder.Reset();
  std::vector<uint8_t> next = {'c', 'a', 'b', 'x', 'y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  finder.Append(next.data(), next.size());
  finder.InsertUpTo(1);
  EXPECT_EQ(finder.NearPair(1), 0u);    // "ab" was at 4 and 7 before
  EXPECT_LE(finder.NearTriple(1), 1u);  // a guess, but inside the new history
  finder.InsertUpTo(4);
  EXPECT_EQ(finder.NearPair(4), 0u);  // "y\0" never seen here
}

TEST(LzEncoderParse, LongRepeatStaysInReachBehindACommonPrefix) {
  // The repeated block starts with four bytes that recur thousands of times
  // in between, pushing it out of every four-byte row.
  std::vector<uint8_t> block = PseudoRandomBytes(50000, 2);
  block[0] = 'W', block[1] = 'X', block[2] = 'Y', block[3] = 'Z';
  std::vector<uint8_t> filler;
  std::vector<uint8_t> noise = PseudoRandomBytes(200000, 3);
  for (size_t i = 0; i + 12 <= noise.size(); i += 12) {
    filler.insert(filler.end(), {'W', 'X', 'Y', 'Z'});
    filler.insert(filler.end(), noise.begin() + static_cast<long>(i),
                  noise.begin() + static_cast<long>(i + 8));
  }
  std::vector<uint8_t> once = Concat({block, filler});
  std::vector<uint8_t> twice = Concat({block, filler, block});
  for (int level = LzEncoder::kMinLevel; level <= LzEncoder::kMaxLevel; ++level) {
    LzEncoder a(level), b(level);
    size_t extra = Packed(b, twice).size() - Packed(a, once).size();
    EXPECT_LT(extra, 200u) << level;
    LzHarness h;
    EXPECT_TRUE(h.Decode(Packed(b, twice), twice.size()) == twice) << level;
  }
}

struct Case {
  const char* name;
  std::vector<uint8_t> input;
};

std::vector<Case> StressInputs() {
  std::vector<uint8_t> pattern = PseudoRandomBytes(1000, 4);
  std::vector<uint8_t> periodic;
  for (size_t period : {1, 2, 3, 7, 255, 258}) {
    for (size_t i = 0; i < 20000; ++i) periodic.push_back(pattern[i % period]);
  }
  return {
      {"zeros", std::vector<uint8_t>(1 << 20, 0)},
      {"periodic runs", periodic},
      {"incompressible", PseudoRandomBytes(300000, 5)},
      {"repetitive", Repetitive(400000, 6)},
      {"text then noise then text",
       Concat({Repetitive(50000, 7), PseudoRandomBytes(50000, 8), Repetitive(50000, 7)})},
  };
}

class LzEncoderLevels : public testing::TestWithParam<int> {};

TEST_P(LzEncoderLevels, StressInputsRoundTrip) {
  for (const Case& c : StressInputs()) {
    LzEncoder enc(GetParam());
    std::vector<uint8_t> packed = Packed(enc, c.input);
    LzHarness h;
    EXPECT_TRUE(h.Decode(packed, c.input.size()) == c.input) << c.name;
    if (std::string(c.name) == "incompressible") {
      EXPECT_LT(packed.size(), c.input.size() + c.input.size() / 50) << c.name;
    } else if (std::string(c.name) == "zeros") {
      EXPECT_LT(packed.size(), 2000u) << c.name;
    }
  }
}

TEST_P(LzEncoderLevels, SolidEntriesContinueTheHistory) {
  // Later entries repeat earlier ones; tiny and empty entries in between
  // keep the history as it is.
  std::vector<uint8_t> a = Repetitive(300000, 9);
  std::vector<uint8_t> b = Concat({PseudoRandomBytes(1000, 10), a});
  std::vector<uint8_t> tiny = {'x'};
  LzEncoder enc(GetParam());
  LzHarness h;
  std::vector<uint8_t> pa = Packed(enc, a);
  EXPECT_TRUE(h.Decode(pa, a.size()) == a);
  std::vector<uint8_t> pb = Packed(enc, b, true);
  EXPECT_LT(pb.size(), 2000u);
  EXPECT_TRUE(h.Decode(pb, b.size(), true) == b);
  std::vector<uint8_t> pt = Packed(enc, tiny, true);
  EXPECT_EQ(h.Decode(pt, 1, true), tiny);
  std::vector<uint8_t> empty;
  std::vector<uint8_t> pe = Packed(enc, empty, true);
  EXPECT_TRUE(h.Decode(pe, 0, true).empty());
  std::vector<uint8_t> again = Packed(enc, a, true);
  EXPECT_LT(again.size(), 1000u);
  EXPECT_TRUE(h.Decode(again, a.size(), true) == a);
}

TEST_P(LzEncoderLevels, NonSolidEntriesNeverReachIntoEarlierOnes) {
  // The same bytes again and again as separate entries: a copy from an
  // earlier entry would decode to garbage.
  std::vector<uint8_t> text = Repetitive(3000, 15);
  std::vector<uint8_t> big = Concat({Repetitive(100000, 16), text});
  LzEncoder enc(GetParam());
  LzHarness h;
  EXPECT_TRUE(h.Decode(Packed(enc, big), big.size()) == big);
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> packed = Packed(enc, text);
    ASSERT_TRUE(h.Decode(packed, text.size()) == text) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(All, LzEncoderLevels, testing::Range(1, 6));

TEST(LzEncoderParse, HistoryLongerThanTheBuffer) {
  // 18 MiB: the finder's history slides while repeats reach back across the
  // slide point and the decoder's window wraps several times.
  std::vector<uint8_t> part = Concat({Repetitive(1 << 20, 11), PseudoRandomBytes(1 << 20, 12)});
  std::vector<uint8_t> input;
  while (input.size() < (size_t{18} << 20)) {
    input.insert(input.end(), part.begin(), part.end());
    part[input.size() % part.size()] ^= 0x5A;
  }
  for (int level : {1, 3}) {
    LzEncoder enc(level);
    std::vector<uint8_t> packed = Packed(enc, input);
    EXPECT_LT(packed.size(), input.size() / 4) << level;
    LzHarness h;
    std::vector<uint8_t> got = h.Decode(packed, input.size());
    ASSERT_EQ(got.size(), input.size()) << level;
    EXPECT_TRUE(got == input) << level;
  }
}

TEST(LzEncoderParse, OwnParametersRoundTrip) {
  std::vector<uint8_t> input = Concat({Repetitive(200000, 13), PseudoRandomBytes(20000, 14)});
  const LzEncoder::Params params[] = {
      {12, 4, 4, 8, 0, false, 0},  // tiny rows, greedy
      {14, 32, 32, 257, 3, false, 0},
      {12, 4, 4, 3, 0, true, 3},  // optimal, holding even short matches
      {15, 8, 16, 257, 0, true, 16},
  };
  for (const LzEncoder::Params& p : params) {
    LzEncoder enc(p);
    LzHarness h;
    EXPECT_TRUE(h.Decode(Packed(enc, input), input.size()) == input) << p.rowBits;
  }
}

}  // namespace
}  // namespace zeq::test
