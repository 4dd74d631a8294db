// The encoder's output decodes to its input, at every level, across a
// window wrap and across solid entries; damaged input never crashes.
#include <gtest/gtest.h>

#include <string>

#include "lz_test_support.h"
#include "zeqpack/lib/lz/lz_encoder.h"

namespace zeq::test {
namespace {

// A word is chosen from one byte of r per step, and a raw byte of r is added when another byte is
// below 8. When n is 0 the loop never runs, so r.size() is never used as a zero divisor.
std::vector<uint8_t> TextLike(size_t n, uint32_t seed) {
  static const char* words[] = {"the ",   "window ", "decoder ", "match ",  "of ", "archive ",
                                "entry ", "\n",      "int32_t ", "return ", "{ ",  "} "};
  std::vector<uint8_t> v;
  std::vector<uint8_t> r = PseudoRandomBytes(n, seed);
  for (size_t i = 0; v.size() < n; ++i) {
    const char* w = words[r[i % r.size()] % 12];
    v.insert(v.end(), w, w + std::char_traits<char>::length(w));
    if (r[(i * 7) % r.size()] < 8) v.push_back(r[(i * 3) % r.size()]);
  }
  v.resize(n);
  return v;
}

// Half text, a quarter noise, and zeros for the rest. For n = 300000 that gives 150000 + 75000 +
// 75000; the last insert absorbs any rounding, so the size is always n.
std::vector<uint8_t> Mixed(size_t n, uint32_t seed) {
  std::vector<uint8_t> v = TextLike(n / 2, seed);
  std::vector<uint8_t> noise = PseudoRandomBytes(n / 4, seed + 1);
  v.insert(v.end(), noise.begin(), noise.end());
  v.insert(v.end(), n - v.size(), 0);  // a long run
  return v;
}

class LzLevels : public testing::TestWithParam<int> {};

TEST_P(LzLevels, RoundTrips) {
  // The empty, one-byte and two-byte inputs check the edges where there is too little data for any
  // match.
  const std::vector<std::vector<uint8_t>> inputs = {
      {}, {'a'}, {'a', 'b'}, TextLike(100000, 1), Mixed(300000, 2), PseudoRandomBytes(70000, 3)};
  for (const auto& input : inputs) {
    LzEncoder enc(GetParam());
    std::vector<uint8_t> packed;
    enc.Encode(input.data(), input.size(), false, packed);
    LzHarness h;
    EXPECT_EQ(h.Decode(packed, input.size()), input) << input.size();
  }
}

// Range's end is exclusive, so levels 1 to 5 are run.
INSTANTIATE_TEST_SUITE_P(All, LzLevels, testing::Range(1, 6));

// The input is 7 MB: 3 MB, the same 3 MB again, then 1 MB of text. The repeat lies 3 MB back,
// inside a 4 MB window.
TEST(LzRoundTrip, LargerThanTheWindow) {
  // Repeats far apart and a write position that wraps more than once.
  std::vector<uint8_t> part = Mixed(3 << 20, 4);
  std::vector<uint8_t> input = part;
  input.insert(input.end(), part.begin(), part.end());
  std::vector<uint8_t> tail = TextLike(1 << 20, 5);
  input.insert(input.end(), tail.begin(), tail.end());
  LzEncoder enc(3);
  std::vector<uint8_t> packed;
  enc.Encode(input.data(), input.size(), false, packed);
  EXPECT_LT(packed.size(), input.size() / 2);
  LzHarness h;
  std::vector<uint8_t> got = h.Decode(packed, input.size());
  ASSERT_EQ(got.size(), input.size());
  EXPECT_TRUE(got == input);
}

TEST(LzRoundTrip, SolidEntriesShareTheWindow) {
  std::vector<uint8_t> a = TextLike(200000, 6);
  std::vector<uint8_t> b = a;  // the second entry repeats the first
  b[1000] ^= 1;
  std::vector<uint8_t> c = PseudoRandomBytes(5000, 7);
  LzEncoder enc(3);
  std::vector<uint8_t> pa, pb, pc;
  enc.Encode(a.data(), a.size(), false, pa);
  enc.Encode(b.data(), b.size(), true, pb);
  enc.Encode(c.data(), c.size(), true, pc);
  // b differs from a in a single bit, so nearly all of b can be coded against a in the shared
  // window.
  EXPECT_LT(pb.size(), 400u);  // alone it would take tens of kilobytes
  LzHarness h;
  EXPECT_EQ(h.Decode(pa, a.size()), a);
  EXPECT_EQ(h.Decode(pb, b.size(), true), b);
  EXPECT_EQ(h.Decode(pc, c.size(), true), c);
  // A non-solid entry after them starts afresh.
  std::vector<uint8_t> pd;
  enc.Encode(a.data(), a.size(), false, pd);
  EXPECT_EQ(h.Decode(pd, a.size()), a);
}

// With maxRead set to 7, the same stream must still decode exactly.
TEST(LzRoundTrip, SmallReadsFromTheSource) {
  std::vector<uint8_t> input = Mixed(200000, 8);
  LzEncoder enc(2);
  std::vector<uint8_t> packed;
  enc.Encode(input.data(), input.size(), false, packed);
  LzHarness h;
  h.source.maxRead = 7;
  EXPECT_EQ(h.Decode(packed, input.size()), input);
}

TEST(LzRoundTrip, OtherVersionsDecodeNothing) {
  std::vector<uint8_t> input = TextLike(1000, 9);
  LzEncoder enc;
  std::vector<uint8_t> packed;
  enc.Encode(input.data(), input.size(), false, packed);
  LzHarness h;
  // Each version other than 29 and 36 must write nothing and read no byte; the steps of
  // LzHarness::Decode are repeated here to pass another version.
  for (int version : {20, 26, 28, 30, 50}) {
    h.source.Reset(packed);
    h.sink.bytes.clear();
    h.decoder->outputLimit = static_cast<int64_t>(input.size());
    h.decoder->DecodeEntry(version, false);
    EXPECT_TRUE(h.sink.bytes.empty());
    EXPECT_EQ(h.source.Consumed(), 0u);
  }
  // After the rejected versions the same decoder still decodes the stream as version 29.
  EXPECT_EQ(h.Decode(packed, input.size()), input);
  h.source.Reset(packed);
  h.sink.bytes.clear();
  // outputLimit is still input.size() from the Decode above.
  h.decoder->DecodeEntry(36, false);
  EXPECT_EQ(h.sink.bytes, input);
}

TEST(LzDamage, TruncatedAndCorruptStreamsEndQuietly) {
  std::vector<uint8_t> input = Mixed(150000, 10);
  LzEncoder enc(3);
  std::vector<uint8_t> packed;
  enc.Encode(input.data(), input.size(), false, packed);
  LzHarness h;
  for (size_t cut :
       {size_t{0}, size_t{1}, size_t{5}, size_t{30}, packed.size() / 3, packed.size() - 1}) {
    std::vector<uint8_t> part(packed.begin(), packed.begin() + cut);
    std::vector<uint8_t> got = h.Decode(part, input.size());
    EXPECT_LE(got.size(), input.size());
    // Only the first min(got.size(), cut) bytes are compared with the input, so a short or empty
    // result also passes.
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::min(got.size(), cut), input.begin()));
  }
  for (uint32_t seed = 0; seed < 200; ++seed) {
    std::vector<uint8_t> bad = packed;
    std::vector<uint8_t> r = PseudoRandomBytes(8, seed);
    for (int k = 0; k < 4; ++k) {
      // The position comes from two random bytes, spread by the multiplier and reduced modulo the
      // stream size; four positions are damaged per seed.
      size_t at = (size_t{r[2 * k]} << 8 | r[2 * k + 1]) * 2654435761u % bad.size();
      bad[at] ^= static_cast<uint8_t>(1 + r[k]);
    }
    std::vector<uint8_t> got = h.Decode(bad, input.size());
    EXPECT_LE(got.size(), input.size());
    // A solid continuation after damage stays within its limit, and the
    // next non-solid entry starts clean.
    got = h.Decode(bad, input.size(), true);
    EXPECT_LE(got.size(), input.size());
    // Every 20th seed, a clean non-solid entry must decode exactly, so damage leaves no state
    // behind.
    if (seed % 20 == 0) {
      ASSERT_EQ(h.Decode(packed, input.size()), input) << "after damage, seed " << seed;
    }
  }
  for (uint32_t seed = 0; seed < 300; ++seed) {
    // Lengths run from 1 byte (seed 0) up to 5000 bytes, each with its own seed.
    std::vector<uint8_t> junk = PseudoRandomBytes(1 + seed * 37 % 5000, 1000 + seed);
    std::vector<uint8_t> got = h.Decode(junk, 1 << 20);
    EXPECT_LE(got.size(), size_t{1} << 20);
  }
  // A source that fails after some bytes ends the entry as well.
  h.source.failAfter = 100;
  std::vector<uint8_t> got = h.Decode(packed, input.size());
  EXPECT_LT(got.size(), input.size());
}

}  // namespace
}  // namespace zeq::test
