// One LZ stream coded in parts: the tokens near each seam re-expressed for
// the recent distances the stream really holds there, and whole streams
// that must decode to the input whatever the number of threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decode/lz_decoder.h"
#include "support/memory_streams.h"
#include "support/pseudo_random.h"
#include "zeqpack/lib/lz/lz_parts.h"

namespace zeq::test {
namespace {

bool Same(const LzToken& a, const LzToken& b) {
  return a.kind == b.kind && a.slot == b.slot && a.length == b.length && a.value == b.value;
}

LzCopyState State(uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t length) {
  LzCopyState s;
  s.recent[0] = d0;
  s.recent[1] = d1;
  s.recent[2] = d2;
  s.recent[3] = d3;
  s.repeatLength = length;
  return s;
}

// Worked by hand: the part's own encoder started from no recent distances;
// the stream holds 100, 200, 300, 400 (last length 5) at the seam.
TEST(LzPartsTest, TokensAtASeamNameTheSameCopies) {
  std::vector<uint8_t> bytes(64);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('a' + i);
  struct Case {
    const char* name;
    LzCopyState assumed;
    std::vector<LzToken> in;
    std::vector<LzToken> out;
    LzCopyState realAfter;
    size_t covered;
  } cases[] = {
      // A new distance means the same everywhere; the recent one after it
      // is then the same slot on both sides.
      {"match then its repeat",
       {},
       {LzToken::Match(4, 50), LzToken::Recent(0, 3)},
       {LzToken::Match(4, 50), LzToken::Recent(0, 3)},
       State(50, 100, 200, 300, 3),
       7},
      // The part's slot 1 holds 70, which the stream has in no slot: a
      // match of its own (70 < 0x2000, so three bytes may be a match).
      {"slot the stream lacks",
       State(9, 70, 0, 0, 3),
       {LzToken::Recent(1, 5)},
       {LzToken::Match(5, 70)},
       State(70, 100, 200, 300, 5),
       5},
      // The part's slot 0 is the stream's slot 2: the same copy by that slot.
      {"slot found elsewhere",
       State(300, 0, 0, 0, 4),
       {LzToken::Recent(0, 6)},
       {LzToken::Recent(2, 6)},
       State(300, 100, 200, 400, 6),
       6},
      // Repeating the last copy: the part's last (distance 100, length 5)
      // is the stream's too.
      {"repeat that holds",
       State(100, 0, 0, 0, 5),
       {LzToken::RepeatLast()},
       {LzToken::RepeatLast()},
       State(100, 200, 300, 400, 5),
       5},
      // The part's last copy was 200 bytes back, 7 long: by the stream's
      // slot 1; the stream's repeat length becomes 7.
      {"repeat that does not",
       State(200, 0, 0, 0, 7),
       {LzToken::RepeatLast()},
       {LzToken::Recent(1, 7)},
       State(200, 100, 300, 400, 7),
       7},
      // Two bytes from a recent distance the stream lacks: a short match
      // within 256 bytes, else literals (a match needs 4 bytes beyond 0x2000).
      {"two bytes near",
       State(90, 0, 0, 0, 2),
       {LzToken::Recent(0, 2)},
       {LzToken::Short(90)},
       State(90, 100, 200, 300, 2),
       2},
      {"three bytes far",
       State(0x3000, 0, 0, 0, 2),
       {LzToken::Recent(0, 3), LzToken::Literal('z')},
       {LzToken::Literal('a'), LzToken::Literal('b'), LzToken::Literal('c'), LzToken::Literal('z')},
       State(100, 200, 300, 400, 5),
       4},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    LzCopyState real = State(100, 200, 300, 400, 5);
    LzCopyState assumed = c.assumed;
    std::vector<LzToken> tokens = c.in;
    EXPECT_EQ(RebaseTokens(tokens, assumed, real, bytes.data()), c.covered);
    ASSERT_EQ(tokens.size(), c.out.size());
    for (size_t i = 0; i < tokens.size(); ++i) EXPECT_TRUE(Same(tokens[i], c.out[i])) << i;
    EXPECT_TRUE(real == c.realAfter);
  }
}

// Once the two states agree, tokens pass as they are.
TEST(LzPartsTest, TokensPassUnchangedOnceTheStatesAgree) {
  std::vector<uint8_t> bytes(64, 'x');
  LzCopyState real = State(100, 200, 300, 400, 5);
  LzCopyState assumed;
  std::vector<LzToken> tokens = {LzToken::Match(3, 11), LzToken::Match(3, 12),
                                 LzToken::Match(3, 13), LzToken::Match(3, 14),
                                 LzToken::Recent(3, 4), LzToken::RepeatLast()};
  std::vector<LzToken> expected = tokens;
  EXPECT_EQ(RebaseTokens(tokens, assumed, real, bytes.data()), 20u);
  ASSERT_EQ(tokens.size(), expected.size());
  for (size_t i = 0; i < tokens.size(); ++i) EXPECT_TRUE(Same(tokens[i], expected[i])) << i;
  EXPECT_TRUE(real == assumed);
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& packed, size_t size) {
  MemorySource source;
  MemorySink sink;
  LzDecoder decoder(source, sink);
  source.Reset(packed);
  decoder.outputLimit = static_cast<int64_t>(size);
  decoder.DecodeEntry(29, false);
  return sink.bytes;
}

// Data whose copies cross the seams: stretches repeated at a few fixed
// distances, so recent distances are in use when a part begins.
std::vector<uint8_t> SeamData(size_t size) {
  std::vector<uint8_t> v = PseudoRandomBytes(size, 5, 32);
  const size_t backs[] = {17, 600, 9000, 300000, 4000000};
  size_t b = 0;
  for (size_t i = 4100000; i + 64 <= v.size(); i += 97) {
    size_t back = backs[b++ % 5];
    for (size_t k = 0; k < 40; ++k) v[i + k] = v[i + k - back];
  }
  return v;
}

TEST(LzPartsTest, PartsDecodeToTheInputWhateverTheThreads) {
  std::vector<uint8_t> in = SeamData(2 * kLzPartSize + 12345);
  ASSERT_TRUE(CodedInParts(in.size()));
  // The greedy parse (level 1) by one and by three threads, the optimal
  // one (level 3, the default) by two.
  std::vector<uint8_t> one, three, optimal;
  EncodeLzInParts(LzEncoder::ParamsForLevel(1), in.data(), in.size(), 1, one);
  EncodeLzInParts(LzEncoder::ParamsForLevel(1), in.data(), in.size(), 3, three);
  EXPECT_TRUE(one == three);
  EXPECT_TRUE(Decode(one, in.size()) == in);
  EncodeLzInParts(LzEncoder::ParamsForLevel(3), in.data(), in.size(), 2, optimal);
  EXPECT_TRUE(Decode(optimal, in.size()) == in);
}

}  // namespace
}  // namespace zeq::test
