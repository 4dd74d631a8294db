// The optimised PPM decoder against the decoder as it stood before its speed
// work (tests/decode/reference): both must produce the same characters, and
// fail at the same character, on every order and memory size the other PPM
// tests use, through model restarts and on damaged streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decode/ppm_model.h"
#include "decode/reference/ppm_reference_model.h"
#include "zeqpack/lib/ppm/ppm_encoder.h"

namespace zeq::reference {

class PpmReferenceProbe {
 public:
  static uint32_t TextPos(const PpmModel& m) { return m.arena.textPos; }
};

}  // namespace zeq::reference

namespace zeq {
namespace {

class ByteSource : public PpmByteSource {
 public:
  explicit ByteSource(const std::vector<uint8_t>& data) : data_(data) {}
  uint8_t FetchByte() override { return pos_ < data_.size() ? data_[pos_++] : 0; }

 private:
  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
};

// Words from a vocabulary, with runs of noise: deep contexts, binary contexts,
// masked escapes and (on small arenas) restarts all occur.
std::vector<uint8_t> Sample(size_t size, uint32_t seed) {
  uint32_t x = seed * 2654435761u + 7;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  std::vector<std::string> words;
  for (int i = 0; i < 800; ++i) {
    std::string w;
    for (uint32_t j = 0, n = 2 + next() % 10; j < n; ++j) w += static_cast<char>('a' + next() % 26);
    words.push_back(w);
  }
  std::vector<uint8_t> out;
  while (out.size() < size) {
    if (next() % 64 == 0) {
      for (uint32_t j = 0, n = next() % 3000; j < n; ++j)
        out.push_back(static_cast<uint8_t>(next()));
      continue;
    }
    uint32_t r = next() % 800;
    const std::string& w = words[r * r / 800];
    out.insert(out.end(), w.begin(), w.end());
    out.push_back(next() % 12 == 0 ? '\n' : ' ');
  }
  out.resize(size);
  return out;
}

struct Decoded {
  std::vector<int> chars;  // ends with -1 when decoding failed
  int restarts = 0;        // seen by the reference model only
};

// Runs both decoders on `packed` for at most `limit` characters.
void DecodeBoth(const std::vector<uint8_t>& packed, size_t limit, Decoded& fast, Decoded& ref) {
  static PpmModel model;
  static reference::PpmModel refModel;
  ByteSource src(packed), refSrc(packed);
  int32_t escape = 2, refEscape = 2;
  bool started = model.StartPpmBlock(src, escape);
  ASSERT_EQ(started, refModel.StartPpmBlock(refSrc, refEscape));
  ASSERT_EQ(escape, refEscape);
  if (!started) return;
  uint32_t lastText = 0;
  for (size_t i = 0; i < limit; ++i) {
    int c = model.DecodePpmChar();
    int r = refModel.DecodePpmChar();
    fast.chars.push_back(c);
    ref.chars.push_back(r);
    uint32_t text = reference::PpmReferenceProbe::TextPos(refModel);
    if (text < lastText) ++ref.restarts;
    lastText = text;
    if (c < 0 || r < 0 || c != r) return;
  }
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& data, PpmOptions opts) {
  std::vector<uint8_t> packed;
  PpmEncoder enc(&packed);
  EXPECT_TRUE(enc.StartBlock(true, opts));
  EXPECT_TRUE(enc.EncodeLiterals(data.data(), data.size()));
  EXPECT_TRUE(enc.EncodeEndOfData());
  return packed;
}

struct Case {
  int order;
  int memoryMb;
  size_t size;
  bool restarts;  // the input is large enough to fill the arena
};

// The order and memory pairs of the PPM model, block and LZ tests, and the
// best level's for text (order 16, 256 MB).
const Case kCases[] = {
    {2, 1, 300000, true},    {3, 1, 250000, true},    {4, 1, 250000, true},
    {5, 256, 40000, false},  {6, 1, 250000, true},    {6, 4, 800000, true},
    {6, 16, 100000, false},  {8, 1, 200000, true},    {8, 2, 400000, true},
    {8, 16, 100000, false},  {12, 3, 500000, true},   {16, 1, 200000, true},
    {19, 2, 300000, true},   {22, 1, 200000, true},   {32, 1, 200000, true},
    {64, 1, 200000, true},   {64, 16, 100000, false}, {64, 256, 40000, false},
    {16, 256, 40000, false},
};

class PpmReferenceTest : public ::testing::TestWithParam<Case> {};

TEST_P(PpmReferenceTest, SameCharactersAsTheReference) {
  const Case& t = GetParam();
  std::vector<uint8_t> data = Sample(t.size, static_cast<uint32_t>(t.order * 1000 + t.memoryMb));
  std::vector<uint8_t> packed = Encode(data, {t.order, t.memoryMb});
  // The stream decodes to the data (escape byte 2 doubled as 2, 1) and 2, 2.
  std::vector<int> expected;
  for (uint8_t b : data) {
    expected.push_back(b);
    if (b == 2) expected.push_back(1);
  }
  expected.push_back(2);
  expected.push_back(2);
  Decoded fast, ref;
  DecodeBoth(packed, expected.size(), fast, ref);
  ASSERT_EQ(fast.chars, ref.chars);
  ASSERT_TRUE(ref.chars == expected);
  if (t.restarts) {
    EXPECT_GT(ref.restarts, 0) << "the case should fill the arena";
  }
}

// Damaged streams: the same characters up to and including the failure.
TEST_P(PpmReferenceTest, SameCharactersOnDamagedStreams) {
  const Case& t = GetParam();
  std::vector<uint8_t> data = Sample(30000, static_cast<uint32_t>(t.order + t.memoryMb));
  std::vector<uint8_t> packed = Encode(data, {t.order, t.memoryMb});
  uint32_t x = static_cast<uint32_t>(t.order * 7919 + t.memoryMb);
  auto next = [&x] {
    x = x * 1103515245u + 12345u;
    return x >> 4;
  };
  for (int round = 0; round < 4; ++round) {
    std::vector<uint8_t> bad = packed;
    for (int i = 0; i <= round; ++i) bad[2 + next() % (bad.size() - 2)] ^= 1 + next() % 255;
    Decoded fast, ref;
    DecodeBoth(bad, data.size() + 4000, fast, ref);
    ASSERT_EQ(fast.chars, ref.chars) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PpmReferenceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           char name[32];
                           std::snprintf(name, sizeof(name), "O%dM%d", info.param.order,
                                         info.param.memoryMb);
                           return std::string(name);
                         });

}  // namespace
}  // namespace zeq
