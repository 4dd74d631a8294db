// Every code form of the LZ blocks, written from explicit tokens and checked
// against a plain model of their meaning.
#include <gtest/gtest.h>

#include "lz_test_support.h"
#include "zeqpack/lib/lz/lz_block_writer.h"

namespace zeq::test {
namespace {

std::vector<uint8_t> Pack(LzBlockWriter& w, const std::vector<LzToken>& tokens, bool solid,
                          bool keepTables = true, bool allowReuse = true) {
  std::vector<uint8_t> out;
  w.BeginEntry(solid, out);
  w.Write(tokens.data(), tokens.size(), allowReuse);
  w.EndEntry(keepTables);
  return out;
}

void AddLiterals(std::vector<LzToken>& t, const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) t.push_back(LzToken::Literal(b));
}

TEST(LzConstructs, EveryLengthAndShortForm) {
  std::vector<LzToken> t;
  AddLiterals(t, PseudoRandomBytes(3000, 1));
  for (uint32_t coded = 0; coded < 256; ++coded) {
    t.push_back(LzToken::Match(coded + 3, 1000 + coded));  // near: no adjustment
    t.push_back(LzToken::Recent(coded % 4, coded + 2));    // every repeat length
    t.push_back(LzToken::Literal(static_cast<uint8_t>(coded)));
  }
  for (uint32_t d = 1; d <= 256; ++d) {
    t.push_back(LzToken::Short(d));
    t.push_back(LzToken::RepeatLast());
  }
  LzBlockWriter w;
  TokenModel model;
  model.Apply(t);
  std::vector<uint8_t> want = model.Take();
  LzHarness h;
  EXPECT_EQ(h.Decode(Pack(w, t, false), want.size()), want);
}

TEST(LzConstructs, EveryDistanceSlotAcrossAWindowWrap) {
  // More than a window of literals first, so that every distance reaches
  // bytes that were written, and the write position wraps.
  std::vector<LzToken> t;
  AddLiterals(t, PseudoRandomBytes(4194304 + 100000, 2));
  const uint32_t bases[] = {0,      1,      2,      3,      4,      6,      8,      12,     16,
                            24,     32,     48,     64,     96,     128,    192,    256,    384,
                            512,    768,    1024,   1536,   2048,   3072,   4096,   6144,   8192,
                            12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
                            262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432,
                            851968, 917504, 983040, 1048576};
  std::vector<uint32_t> distances;
  for (uint32_t b : bases) {
    distances.push_back(b + 1);
    if (b > 0) distances.push_back(b);  // the top of the slot below
  }
  for (uint32_t k = 0; k < 12; ++k) {
    distances.push_back(1048576 + 262144 * k + 1);
    distances.push_back(1048576 + 262144 * (k + 1));  // ends at 4194304
  }
  for (uint32_t d : distances) {
    t.push_back(LzToken::Match(MinMatchLength(d) + d % 7, d));
    t.push_back(LzToken::Literal(static_cast<uint8_t>(d)));
  }
  // The longest forms at the adjusted distances.
  t.push_back(LzToken::Match(258, 100));
  t.push_back(LzToken::Match(259, 0x2000));
  t.push_back(LzToken::Match(260, 0x40000));
  t.push_back(LzToken::Recent(1, 257));
  LzBlockWriter w;
  TokenModel model;
  model.Apply(t);
  std::vector<uint8_t> want = model.Take();
  LzHarness h;
  std::vector<uint8_t> got = h.Decode(Pack(w, t, false), want.size());
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

TEST(LzConstructs, LowDistanceRepeatCode) {
  std::vector<LzToken> t;
  AddLiterals(t, PseudoRandomBytes(70000, 3));
  // Twenty far matches sharing their low four bits, then one that differs.
  for (uint32_t k = 0; k < 20; ++k) t.push_back(LzToken::Match(5, 40000 + 32 * k + 16 * (k & 1)));
  t.push_back(LzToken::Match(6, 50001));
  for (uint32_t k = 0; k < 20; ++k) t.push_back(LzToken::Match(4, 1000 + 64 * k + 3));
  LzBlockWriter w;
  TokenModel model;
  model.Apply(t);
  std::vector<uint8_t> want = model.Take();
  LzHarness h;
  EXPECT_EQ(h.Decode(Pack(w, t, false), want.size()), want);
  EXPECT_GE(w.stats.lowDistRepeatCodes, 1u);
}

TEST(LzConstructs, CopiesBeforeAnyMatch) {
  // 258 with no previous copy does nothing; a recent distance of 0 copies
  // each byte onto itself.
  std::vector<LzToken> t = {LzToken::RepeatLast(), LzToken::Literal('a'), LzToken::Recent(2, 5),
                            LzToken::Literal('b'), LzToken::Short(2),     LzToken::RepeatLast()};
  TokenModel model;
  model.Apply(t);
  std::vector<uint8_t> want = model.Take();
  EXPECT_EQ(want.size(), 1u + 5 + 1 + 2 + 2);
  LzBlockWriter w;
  LzHarness h;
  EXPECT_EQ(h.Decode(Pack(w, t, false), want.size()), want);
}

TEST(LzConstructs, BlockBreaksWithFreshAndDeltaTablesAndEveryRunCode) {
  std::vector<LzToken> t;
  // All 256 literals equally often: long runs of equal lengths (16, 17).
  for (int r = 0; r < 4; ++r) {
    for (int b = 0; b < 256; ++b) t.push_back(LzToken::Literal(static_cast<uint8_t>(b)));
  }
  t.push_back(LzToken::NewTables(kTablesFresh));
  AddLiterals(t, std::vector<uint8_t>(40, 'x'));  // a few symbols: zero runs (18, 19)
  t.push_back(LzToken::Match(7, 3));
  t.push_back(LzToken::NewTables(kTablesDelta));
  AddLiterals(t, PseudoRandomBytes(500, 4, 64));
  t.push_back(LzToken::NewTables(kTablesDelta));
  t.push_back(LzToken::NewTables(kTablesFresh));  // an empty block
  AddLiterals(t, PseudoRandomBytes(300, 5, 16));
  LzBlockWriter w;
  TokenModel model;
  model.Apply(t);
  std::vector<uint8_t> want = model.Take();
  LzHarness h;
  EXPECT_EQ(h.Decode(Pack(w, t, false), want.size()), want);
  for (int s = 16; s < 20; ++s) EXPECT_GT(w.stats.lengthCodeUse[s], 0u) << s;
  EXPECT_GE(w.stats.freshHeaders, 2u);
  EXPECT_GE(w.stats.deltaHeaders, 2u);
}

TEST(LzConstructs, SolidEntriesKeepOrRenewTables) {
  struct Case {
    bool keepTables;
    bool allowReuse;
  };
  for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << c.keepTables << c.allowReuse);
    std::vector<LzToken> first, second;
    AddLiterals(first, PseudoRandomBytes(5000, 6, 40));
    first.push_back(LzToken::Match(30, 1000));
    first.push_back(LzToken::RepeatLast());
    // The second entry uses only symbols the first one coded, and its
    // copies reach into the first entry's window.
    AddLiterals(second, PseudoRandomBytes(300, 7, 40));
    second.push_back(LzToken::Match(30, 984));
    second.push_back(LzToken::RepeatLast());
    LzBlockWriter w;
    TokenModel model;
    LzHarness h;
    model.Apply(first);
    std::vector<uint8_t> want1 = model.Take();
    EXPECT_EQ(h.Decode(Pack(w, first, false, c.keepTables), want1.size()), want1);
    model.Apply(second);
    std::vector<uint8_t> want2 = model.Take();
    EXPECT_EQ(h.Decode(Pack(w, second, true, true, c.allowReuse), want2.size(), true), want2);
    EXPECT_EQ(w.stats.reusedTables, c.keepTables && c.allowReuse ? 1u : 0u);
  }
}

TEST(LzConstructs, OutputLimitCutsAndZeroLimitWritesNothing) {
  std::vector<LzToken> t;
  AddLiterals(t, PseudoRandomBytes(1000, 8));
  TokenModel model;
  model.Apply(t);
  std::vector<uint8_t> want = model.Take();
  LzBlockWriter w;
  std::vector<uint8_t> packed = Pack(w, t, false);
  LzHarness h;
  EXPECT_EQ(h.Decode(packed, 600), std::vector<uint8_t>(want.begin(), want.begin() + 600));
  EXPECT_TRUE(h.Decode(packed, 0).empty());
  EXPECT_EQ(h.source.Consumed(), packed.size());  // decoded to the end of its data
}

TEST(LzConstructs, MalformedFilterRecordEndsTheEntry) {
  // Filter number 4 when none is known yet: the record cannot be scheduled,
  // and what was decoded before it is still handed on.
  LzBlockWriter w;
  w.filterRecords.push_back({0x80, 0x14});
  std::vector<LzToken> t = {LzToken::Literal('a'), LzToken::Literal('b'), LzToken::Filter(0),
                            LzToken::Literal('c')};
  LzHarness h;
  EXPECT_EQ(h.Decode(Pack(w, t, false), 3), (std::vector<uint8_t>{'a', 'b'}));
}

TEST(LzConstructs, PassingTheOutputLimitStopsAtAFlush) {
  // More than a window: the decoder flushes before it wraps, sees the limit
  // passed and returns without reading the rest.
  std::vector<LzToken> t;
  std::vector<uint8_t> bytes = PseudoRandomBytes(5 << 20, 9);
  AddLiterals(t, bytes);
  LzBlockWriter w;
  std::vector<uint8_t> packed = Pack(w, t, false);
  LzHarness h;
  std::vector<uint8_t> got = h.Decode(packed, 1 << 20);
  EXPECT_TRUE(got == std::vector<uint8_t>(bytes.begin(), bytes.begin() + (1 << 20)));
  EXPECT_GT(h.decoder->outputCount, int64_t{1} << 20);
  EXPECT_LT(h.source.Consumed(), packed.size());
}

TEST(LzConstructs, PassingTheOutputLimitStopsWithinOneCopy) {
  // A stream far longer than its entry (damaged, or made to hang a run):
  // decoding ends right after the output passes the limit, not when the
  // window has filled, and the bytes up to the limit are handed on.
  struct Case {
    const char* name;
    bool matches;
  } cases[] = {{"literals", false}, {"long matches", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LzToken> t;
    AddLiterals(t, PseudoRandomBytes(c.matches ? 1000 : 3 << 20, 10));
    for (int i = 0; c.matches && i < 20000; ++i) t.push_back(LzToken::Match(250, 999));
    TokenModel model;
    model.Apply(t);
    std::vector<uint8_t> want = model.Take();
    LzBlockWriter w;
    std::vector<uint8_t> packed = Pack(w, t, false);
    for (int64_t limit : {int64_t{1}, int64_t{100000}, int64_t{1} << 20}) {
      SCOPED_TRACE(limit);
      LzHarness h;
      std::vector<uint8_t> got = h.Decode(packed, limit);
      EXPECT_TRUE(got == std::vector<uint8_t>(want.begin(), want.begin() + limit));
      EXPECT_GT(h.decoder->outputCount, limit);
      EXPECT_LE(h.decoder->outputCount, limit + int64_t{kMaxLzMatch});
    }
  }
}

}  // namespace
}  // namespace zeq::test
