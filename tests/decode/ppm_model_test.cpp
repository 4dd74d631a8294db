/*
 * Checks the PPM decoder model against the encoder that writes its streams: round trips over many
 * orders and arena sizes, arena restarts, escape bytes and block switches, header parsing, the
 * tables of a freshly built model, first bytes decoded from hand-made code values, damaged and
 * random streams, pinned coded bytes, and the record and match helpers. `PpmModelProbe` reads
 * model fields directly, and `ByteSource` feeds a byte vector while counting every fetch. This
 * lets tests check that the decoder read exactly what the encoder wrote. Each stream is opened
 * with `StartPpmBlock`, which reads the header and may change the escape byte, before
 * `DecodePpmChar` is called. After an escape character, the next character selects the action: 1
 * keeps the escape byte as a literal, 2 ends the data, 0 starts a new block, and 3, 4 or 5
 * introduce a filter record or a match.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/crc32.h"
#include "decode/ppm_model.h"
#include "decode/ppm_records.h"
#include "zeqpack/lib/ppm/ppm_encoder.h"

namespace zeq {

// Reads the model's state for the checks below.
class PpmModelProbe {
 public:
  // Keeps only a reference, so the model must outlive the probe; every accessor reads live state.
  explicit PpmModelProbe(const PpmModel& m) : m_(m) {}
  int order() const { return m_.orderLimit; }
  uint32_t capacity() const { return m_.arena.capacity(); }
  uint32_t textPos() const { return m_.arena.textPos; }
  // Reads the context `current` points at; right after a reset block that is the order-0 root,
  // which the fresh-table test expects to hold all 256 symbols.
  uint32_t rootCount() const { return m_.Count(m_.current); }
  uint32_t rootWeightSum() const { return m_.WeightSum(m_.current); }
  uint16_t binProb(int i, int k) const { return m_.binProb[i][k]; }
  uint8_t seeRow(int i) const { return m_.seeRowOfCount[i]; }
  uint8_t binRow(int i) const { return m_.binRowOfCount[i]; }
  SeeContext see(int i, int k) const { return m_.seeTable[i][k]; }

 private:
  const PpmModel& m_;
};

namespace {

class ByteSource : public PpmByteSource {
 public:
  explicit ByteSource(const std::vector<uint8_t>& data) : data_(data) {}
  // Counts every call, including calls past the end, where it yields 0. With 6 bytes, the seventh
  // call returns 0 and leaves pos at 7, so over-reads show up in `pos()`.
  uint8_t FetchByte() override {
    ++pos_;
    return pos_ <= data_.size() ? data_[pos_ - 1] : 0;
  }
  size_t pos() const { return pos_; }

 private:
  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
};

// Deterministic data: words from a small vocabulary with punctuation, or
// noise, or mixed.
std::vector<uint8_t> TextLike(size_t size, uint32_t seed, int vocabulary = 400) {
  std::vector<std::string> words;
  // Spreads the seed over the state before the linear congruential steps; only the top 24 bits of
  // each step are returned.
  uint32_t x = seed * 2654435761u + 1;
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  for (int i = 0; i < vocabulary; ++i) {
    std::string w;
    // Word lengths run from 2 to 10 letters.
    int len = 2 + next() % 9;
    for (int j = 0; j < len; ++j) w += static_cast<char>('a' + next() % 26);
    words.push_back(w);
  }
  std::vector<uint8_t> out;
  while (out.size() < size) {
    // Zipf-like choice: small indices far more often.
    uint32_t r = next() % vocabulary;
    // Squaring skews the choice toward low indices: every r below half the vocabulary lands in its
    // first quarter, e.g. with 400 words r = 200 gives index 100.
    const std::string& w = words[(r * r) / vocabulary];
    out.insert(out.end(), w.begin(), w.end());
    uint32_t p = next() % 20;
    // p runs over 0..19, so newline, comma and period each come once in 20 separators and a space
    // otherwise.
    out.push_back(p == 0 ? '\n' : p == 1 ? ',' : p == 2 ? '.' : ' ');
  }
  out.resize(size);
  return out;
}

std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  // The low bit is forced to 1 because a xorshift state of zero would stay zero and yield only
  // zero bytes.
  uint32_t x = seed | 1;
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return out;
}

// Decodes one PPM block stream of literals ended by escape + 2; returns
// false on a decoding failure.
bool DecodeLiterals(PpmModel& model, int32_t& escape, std::vector<uint8_t>& out, size_t limit) {
  // The `<=` bound lets one character beyond `limit` be collected before giving up; this caps the
  // loop when a damaged stream never produces the end sequence.
  while (out.size() <= limit) {
    int c = model.DecodePpmChar();
    if (c < 0) return false;
    if (c == escape) {
      int n = model.DecodePpmChar();
      if (n < 0) return false;
      if (n == 2) return true;
      // A plain literal stream never carries a new block (0), a filter record (3) or a match (4,
      // 5), so any of these counts as a failure; anything else after the escape leaves the escape
      // byte itself as output.
      if (n == 0 || n == 3 || n == 4 || n == 5) return false;
    }
    out.push_back(static_cast<uint8_t>(c));
  }
  return false;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from functions that
// return void.
std::vector<uint8_t> EncodeBlock(const std::vector<uint8_t>& data, PpmOptions opts) {
  std::vector<uint8_t> packed;
  PpmEncoder enc(&packed);
  EXPECT_TRUE(enc.StartBlock(true, opts));
  EXPECT_TRUE(enc.EncodeLiterals(data.data(), data.size()));
  EXPECT_TRUE(enc.EncodeEndOfData());
  EXPECT_TRUE(enc.ok());
  return packed;
}

// A model in any state (after damage, say) starts over on a reset block and
// decodes it exactly.
void ExpectResetDecodes(PpmModel& model, const std::vector<uint8_t>& packed,
                        const std::vector<uint8_t>& data, uint32_t round) {
  // The model is reused as it stands; the reset flag in the header must rebuild it completely,
  // whatever earlier decoding left behind.
  ByteSource src(packed);
  int32_t escape = 2;
  ASSERT_TRUE(model.StartPpmBlock(src, escape)) << round;
  std::vector<uint8_t> out;
  ASSERT_TRUE(DecodeLiterals(model, escape, out, data.size())) << round;
  EXPECT_TRUE(out == data) << round;
}

void ExpectRoundTrip(const std::vector<uint8_t>& data, PpmOptions opts) {
  std::vector<uint8_t> packed = EncodeBlock(data, opts);
  PpmModel model;
  ByteSource src(packed);
  int32_t escape = 2;
  ASSERT_TRUE(model.StartPpmBlock(src, escape));
  // The requested order is compared through `RepresentableOrder`, since the header may not hold
  // every order exactly.
  EXPECT_EQ(PpmModelProbe(model).order(), PpmEncoder::RepresentableOrder(opts.order));
  std::vector<uint8_t> out;
  ASSERT_TRUE(DecodeLiterals(model, escape, out, data.size()));
  ASSERT_EQ(out.size(), data.size());
  EXPECT_TRUE(out == data);
  // The decoder has read exactly what the encoder wrote.
  EXPECT_EQ(src.pos(), packed.size());
}

struct RoundTripCase {
  int order;
  int memoryMb;
  size_t size;
};

class PpmRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PpmRoundTripTest, TextNoiseAndRuns) {
  const RoundTripCase& t = GetParam();
  // The data mixes text seeded by the order, a noise run one eighth the text size placed in the
  // middle, a 3000-byte run of 'z', and 600 bytes in which every seventh is 2, the starting escape
  // byte, so escape doubling is exercised.
  PpmOptions opts{t.order, t.memoryMb};
  std::vector<uint8_t> data = TextLike(t.size, t.order);
  std::vector<uint8_t> noise = Noise(t.size / 8, t.order);
  data.insert(data.begin() + data.size() / 2, noise.begin(), noise.end());
  data.insert(data.end(), 3000, 'z');
  for (int i = 0; i < 600; ++i) data.push_back(static_cast<uint8_t>(i % 7 == 0 ? 2 : i));
  ExpectRoundTrip(data, opts);
}

// The 256 MB cases use smaller inputs; each case gets a unique name such as "O6M16", which gtest
// needs for parameterised test names.
INSTANTIATE_TEST_SUITE_P(
    OrdersAndMemory, PpmRoundTripTest,
    ::testing::Values(RoundTripCase{2, 1, 200000}, RoundTripCase{4, 1, 200000},
                      RoundTripCase{6, 16, 200000}, RoundTripCase{8, 16, 200000},
                      RoundTripCase{16, 1, 200000}, RoundTripCase{64, 16, 200000},
                      RoundTripCase{5, 256, 20000}, RoundTripCase{64, 256, 20000},
                      RoundTripCase{12, 3, 100000}, RoundTripCase{19, 2, 100000}),
    [](const auto& info) {
      char name[32];
      std::snprintf(name, sizeof(name), "O%dM%d", info.param.order, info.param.memoryMb);
      return std::string(name);
    });

TEST(PpmModelTest, EmptyAndTinyInputs) {
  // Sizes 0 to 3 cover the empty stream; runs of byte 2 are runs of the escape byte, so each one
  // must come back as a doubled sequence.
  for (size_t n : {0, 1, 2, 3}) {
    ExpectRoundTrip(std::vector<uint8_t>(n, 'a'), {6, 1});
    ExpectRoundTrip(std::vector<uint8_t>(n, 2), {2, 1});
  }
  std::vector<uint8_t> all(256);
  // Every byte value once, in descending order.
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(255 - i);
  ExpectRoundTrip(all, {3, 1});
}

// A 1 MB arena filled many times over: the model restarts and goes on.
TEST(PpmModelTest, RestartsWhenTheArenaIsFull) {
  // A 20000-word vocabulary plus 400000 bytes of noise in a 1 MB arena at order 16 forces the
  // arena to fill repeatedly.
  std::vector<uint8_t> data = TextLike(1000000, 7, 20000);
  std::vector<uint8_t> noise = Noise(400000, 3);
  data.insert(data.begin() + 500000, noise.begin(), noise.end());
  std::vector<uint8_t> packed = EncodeBlock(data, {16, 1});

  PpmModel model;
  ByteSource src(packed);
  int32_t escape = 2;
  ASSERT_TRUE(model.StartPpmBlock(src, escape));
  PpmModelProbe probe(model);
  int restarts = 0;
  uint32_t lastText = probe.textPos();
  std::vector<uint8_t> out;
  for (;;) {
    int c = model.DecodePpmChar();
    ASSERT_GE(c, 0);
    // A restart is seen as `textPos` moving backwards, because a rebuild lays out the text area
    // again from its start.
    if (probe.textPos() < lastText) ++restarts;
    lastText = probe.textPos();
    if (c == escape) {
      int n = model.DecodePpmChar();
      if (n == 2) break;
      // This stream only contains literals, so the only escape sequence allowed before the end is
      // escape, 1.
      ASSERT_EQ(n, 1);
    }
    out.push_back(static_cast<uint8_t>(c));
    ASSERT_LE(out.size(), data.size());
  }
  EXPECT_GE(restarts, 3);
  EXPECT_TRUE(out == data);
  EXPECT_EQ(src.pos(), packed.size());
}

TEST(PpmModelTest, EscapeBytesInThePayload) {
  // Escape byte 2 at first, then a header that switches it to 0xFF.
  std::vector<uint8_t> data;
  for (int i = 0; i < 5000; ++i) {
    // Every third byte is 2, and multiples of 5 not divisible by 3 are 0xFF, so each half of the
    // stream contains plenty of the escape byte that is current in that half.
    data.push_back(static_cast<uint8_t>(i % 3 == 0 ? 2 : i % 5 == 0 ? 0xFF : 'a' + i % 11));
  }
  std::vector<uint8_t> packed;
  PpmEncoder enc(&packed);
  ASSERT_TRUE(enc.StartBlock(true, {4, 1}));
  ASSERT_TRUE(enc.EncodeLiterals(data.data(), data.size()));
  ASSERT_TRUE(enc.EncodeNewBlock());
  // A block without the reset flag that only changes the escape byte to 0xFF; the model keeps what
  // it learned.
  ASSERT_TRUE(enc.StartBlock(false, {}, 0xFF));
  EXPECT_EQ(enc.escape(), 0xFF);
  ASSERT_TRUE(enc.EncodeLiterals(data.data(), data.size()));
  ASSERT_TRUE(enc.EncodeEndOfData());

  PpmModel model;
  ByteSource src(packed);
  int32_t escape = 2;
  ASSERT_TRUE(model.StartPpmBlock(src, escape));
  std::vector<uint8_t> out;
  int escapes = 0;
  for (;;) {
    int c = model.DecodePpmChar();
    ASSERT_GE(c, 0);
    if (c == escape) {
      int n = model.DecodePpmChar();
      // Character 0 after an escape marks a new block header, which is read from the same source;
      // `StartPpmBlock` updates `escape` through its reference parameter.
      if (n == 0) {
        ASSERT_TRUE(model.StartPpmBlock(src, escape));
        EXPECT_EQ(escape, 0xFF);
        continue;
      }
      if (n == 2) break;
      ASSERT_EQ(n, 1);
      ++escapes;
    }
    out.push_back(static_cast<uint8_t>(c));
    ASSERT_LE(out.size(), 2 * data.size());
  }
  EXPECT_EQ(src.pos(), packed.size());
  std::vector<uint8_t> twice = data;
  twice.insert(twice.end(), data.begin(), data.end());
  EXPECT_TRUE(out == twice);
  // In the first half only 2 needs escaping and in the second half only 0xFF does, so the expected
  // number of escapes is the sum of both counts over one copy of the data.
  EXPECT_EQ(escapes, static_cast<int>(std::count(data.begin(), data.end(), 2) +
                                      std::count(data.begin(), data.end(), 0xFF)));
}

// Two entries of a solid stream: the second block header has no reset flag,
// comes from another input, and the model goes on where it stood.
TEST(PpmModelTest, ModelContinuesAcrossEntries) {
  std::vector<uint8_t> first = TextLike(60000, 11);
  // Same seed as `first`, so both inputs are identical and the second can be coded almost entirely
  // from the first one's contexts.
  std::vector<uint8_t> second = TextLike(60000, 11);
  std::vector<uint8_t> packed1, packed2;
  PpmEncoder enc(&packed1);
  ASSERT_TRUE(enc.StartBlock(true, {6, 4}));
  ASSERT_TRUE(enc.EncodeLiterals(first.data(), first.size()));
  ASSERT_TRUE(enc.EncodeEndOfData());
  // Only the output buffer changes; the encoder's model carries over into the non-reset block.
  enc.SetOutput(&packed2);
  ASSERT_TRUE(enc.StartBlock(false));
  ASSERT_TRUE(enc.EncodeLiterals(second.data(), second.size()));
  ASSERT_TRUE(enc.EncodeEndOfData());
  std::vector<uint8_t> unused;
  PpmEncoder fresh(&unused);
  // Without an earlier reset block there is no model to continue, so a non-reset start is refused.
  EXPECT_FALSE(fresh.StartBlock(false));
  // Repeated text in the second entry is coded with what the first taught.
  std::vector<uint8_t> alone = EncodeBlock(second, {6, 4});
  // Continuing the model must save more than 2 bytes compared with coding the same input from a
  // fresh model.
  EXPECT_LT(packed2.size() + 2, alone.size());

  PpmModel model;
  int32_t escape = 2;
  std::vector<uint8_t> out;
  ByteSource src1(packed1);
  ASSERT_TRUE(model.StartPpmBlock(src1, escape));
  ASSERT_TRUE(DecodeLiterals(model, escape, out, first.size()));
  EXPECT_TRUE(out == first);
  EXPECT_EQ(src1.pos(), packed1.size());
  out.clear();
  ByteSource src2(packed2);
  // The same model object decodes the second source, continuing from the state the first one left.
  ASSERT_TRUE(model.StartPpmBlock(src2, escape));
  ASSERT_TRUE(DecodeLiterals(model, escape, out, second.size()));
  EXPECT_TRUE(out == second);
  EXPECT_EQ(src2.pos(), packed2.size());
}

// Filter records, matches and block switches are plain model characters
// after the escape byte.
TEST(PpmModelTest, EscapeSequencesDecodeToTheirCharacters) {
  std::vector<uint8_t> packed;
  PpmEncoder enc(&packed);
  ASSERT_TRUE(enc.StartBlock(true, {8, 2}, 7));
  std::vector<uint8_t> small = {1, 2, 3};
  std::vector<uint8_t> mid(100, 0x55);
  std::vector<uint8_t> large(300, 0xAA);
  ASSERT_TRUE(enc.EncodeLiteral('x'));
  ASSERT_TRUE(enc.EncodeFilterRecord(0x80, small.data(), small.size()));
  ASSERT_TRUE(enc.EncodeFilterRecord(0x20, mid.data(), mid.size()));
  ASSERT_TRUE(enc.EncodeFilterRecord(0x08, large.data(), large.size()));
  ASSERT_TRUE(enc.EncodeMatch(287, 0x1000001));
  ASSERT_TRUE(enc.EncodeMatch(32, 2));
  ASSERT_TRUE(enc.EncodeMatch(259, 1));
  ASSERT_TRUE(enc.EncodeMatch(4, 1));
  EXPECT_FALSE(enc.EncodeMatch(31, 2));
  EXPECT_FALSE(enc.EncodeMatch(288, 5));
  EXPECT_FALSE(enc.EncodeMatch(260, 1));
  EXPECT_FALSE(enc.EncodeMatch(40, 0x1000002));
  ASSERT_TRUE(enc.EncodeLiteral(7));
  ASSERT_TRUE(enc.EncodeEndOfData());

  // Traced: record 0x80 with 3 bytes gives 3, 0x80|2 (length minus one), then the body; 100 bytes
  // give 0x20|6 and an extra byte 93 (100 - 7).
  std::vector<int> expected = {'x', 7, 3, 0x80 | 2, 1, 2, 3, 7, 3, 0x20 | 6, 93};
  expected.insert(expected.end(), 100, 0x55);
  // For 300 bytes the low bits are 7 and two bytes follow, 1 and 44, which are 300 as high and low
  // byte.
  for (int v : {7, 3, 0x08 | 7, 1, 44}) expected.push_back(v);
  expected.insert(expected.end(), 300, 0xAA);
  // Traced: match (287, 0x1000001) gives code 4, three bytes 0xFFFFFF and 255; (32, 2) gives 4 and
  // zeros; so code 4 carries distance minus 2 and length minus 32. Code 5 carries only length
  // minus 4 for distance 1: 259 gives 255 and 4 gives 0. Then escape, 1 for the literal 7, and
  // escape, 2 for the end.
  for (int v : {7, 4, 0xFF, 0xFF, 0xFF, 255, 7, 4, 0, 0, 0, 0, 7, 5, 255, 7, 5, 0, 7, 1, 7, 2}) {
    expected.push_back(v);
  }
  PpmModel model;
  ByteSource src(packed);
  int32_t escape = 2;
  ASSERT_TRUE(model.StartPpmBlock(src, escape));
  EXPECT_EQ(escape, 7);
  std::vector<int> got;
  for (size_t i = 0; i < expected.size(); ++i) got.push_back(model.DecodePpmChar());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(src.pos(), packed.size());
}

TEST(PpmModelTest, HeaderOrderAndMemory) {
  struct Case {
    uint8_t flags;
    uint8_t size;
    int order;
    uint32_t megabytes;
  } cases[] = {{0xA4, 0, 5, 1},   {0xB0, 3, 19, 4}, {0xBF, 255, 64, 256},
               {0xA1, 15, 2, 16}, {0xAF, 1, 16, 2}, {0xB1, 0, 22, 1}};
  for (const Case& t : cases) {
    std::vector<uint8_t> header = {t.flags, t.size, 0, 0, 0, 0};
    PpmModel model;
    ByteSource src(header);
    int32_t escape = 2;
    ASSERT_TRUE(model.StartPpmBlock(src, escape)) << int(t.flags);
    PpmModelProbe probe(model);
    EXPECT_EQ(probe.order(), t.order);
    EXPECT_EQ(probe.capacity(), t.megabytes << 20);
    // Flags, size, then four bytes that seed the range decoder's code value.
    EXPECT_EQ(src.pos(), 6u);
    EXPECT_EQ(escape, 2);
  }
}

TEST(PpmModelTest, HeadersThatLeaveNoModel) {
  PpmModel model;
  int32_t escape = 2;
  // 0x85 lacks the 0x20 bit that the accepted headers here carry; with no model built yet, the
  // start fails and later decoding returns -1.
  std::vector<uint8_t> noReset = {0x85, 0, 0, 0, 0};
  ByteSource s1(noReset);
  EXPECT_FALSE(model.StartPpmBlock(s1, escape));
  EXPECT_EQ(model.DecodePpmChar(), -1);

  std::vector<uint8_t> good = {0xA5, 0, 0, 0, 0, 0};
  ByteSource s2(good);
  ASSERT_TRUE(model.StartPpmBlock(s2, escape));
  // Order bits 0: order 1 frees the model and the block fails.
  std::vector<uint8_t> orderOne = {0xE0, 0, 9, 0, 0, 0, 0};
  ByteSource s3(orderOne);
  EXPECT_FALSE(model.StartPpmBlock(s3, escape));
  EXPECT_EQ(escape, 9);
  EXPECT_EQ(PpmModelProbe(model).capacity(), 0u);
  EXPECT_EQ(model.DecodePpmChar(), -1);
  ByteSource s4(noReset);
  EXPECT_FALSE(model.StartPpmBlock(s4, escape));
}

TEST(PpmModelTest, FreshModelTables) {
  PpmModel model;
  std::vector<uint8_t> header = {0xA5, 0, 0, 0, 0, 0};
  ByteSource src(header);
  int32_t escape = 2;
  ASSERT_TRUE(model.StartPpmBlock(src, escape));
  PpmModelProbe probe(model);
  EXPECT_EQ(probe.rootCount(), 256u);
  EXPECT_EQ(probe.rootWeightSum(), 257u);
  EXPECT_EQ(probe.binProb(0, 0), 8594);
  EXPECT_EQ(probe.binProb(0, 8), 8594);
  EXPECT_EQ(probe.binProb(127, 63), 16384 - 24657 / 129);
  EXPECT_EQ(probe.seeRow(0), 0);
  EXPECT_EQ(probe.seeRow(2), 2);
  EXPECT_EQ(probe.seeRow(3), 3);
  EXPECT_EQ(probe.seeRow(4), 4);
  EXPECT_EQ(probe.seeRow(5), 4);
  EXPECT_EQ(probe.seeRow(6), 5);
  EXPECT_EQ(probe.seeRow(255), 24);
  EXPECT_EQ(probe.binRow(0), 0);
  EXPECT_EQ(probe.binRow(1), 2);
  EXPECT_EQ(probe.binRow(10), 4);
  EXPECT_EQ(probe.binRow(11), 6);
  // The SEE sums start from a value derived from the row, so the last row (24) starts at (5 * 24 +
  // 10) * 8.
  EXPECT_EQ(probe.see(24, 15).sum, (5 * 24 + 10) * 8);
  EXPECT_EQ(probe.see(0, 0).sumShift, 3);
  EXPECT_EQ(probe.see(0, 0).countdown, 4);
}

// The first byte after a rebuild is coded in the 256-state order-0 context
// with all weights 1: a code value of 0 is byte 0 and the top of the range
// (total 257) falls into the escape.
TEST(PpmModelTest, FirstByteFromTheOrderZeroContext) {
  std::vector<uint8_t> zero = {0xA5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PpmModel model;
  ByteSource src(zero);
  int32_t escape = 2;
  ASSERT_TRUE(model.StartPpmBlock(src, escape));
  EXPECT_EQ(model.DecodePpmChar(), 0);

  // value = 0xFFFFFF00: span / 257 = 16711935; n = 256 -> the escape of the
  // root context, which has no parent: not decodable.
  std::vector<uint8_t> top = {0xA5, 0, 0xFF, 0xFF, 0xFF, 0x00, 0, 0};
  PpmModel model2;
  ByteSource src2(top);
  ASSERT_TRUE(model2.StartPpmBlock(src2, escape));
  EXPECT_EQ(model2.DecodePpmChar(), -1);

  // n = 100 gives byte 100.
  uint32_t value = 16711935u * 100 + 5;
  // The code value is stored big-endian in header bytes 2 to 5.
  std::vector<uint8_t> mid = {0xA5,
                              0,
                              static_cast<uint8_t>(value >> 24),
                              static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value),
                              0,
                              0};
  PpmModel model3;
  ByteSource src3(mid);
  ASSERT_TRUE(model3.StartPpmBlock(src3, escape));
  EXPECT_EQ(model3.DecodePpmChar(), 100);
}

// Damaged or cut streams end with -1 or wrong bytes, never a crash or a hang.
TEST(PpmModelTest, CorruptAndTruncatedStreams) {
  std::vector<uint8_t> data = TextLike(40000, 5);
  std::vector<uint8_t> noise = Noise(4000, 9);
  data.insert(data.begin() + 20000, noise.begin(), noise.end());
  std::vector<uint8_t> packed = EncodeBlock(data, {8, 1});
  uint32_t x = 12345;
  auto next = [&x] {
    x = x * 1103515245u + 12345u;
    return x >> 4;
  };
  int failures = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<uint8_t> bad = packed;
    if (round % 3 == 0) {
      // Every third round cuts the stream at a random length; short cuts can lose the header
      // itself, which is why a failed start just skips the round.
      bad.resize(next() % bad.size());
    } else {
      int flips = 1 + round % 5;
      // Flips 1 to 5 bytes past the flags and size bytes; XOR with 1..255 always changes the byte.
      for (int i = 0; i < flips; ++i) bad[2 + next() % (bad.size() - 2)] ^= 1 + next() % 255;
    }
    PpmModel model;
    ByteSource src(bad);
    int32_t escape = 2;
    if (!model.StartPpmBlock(src, escape)) continue;
    std::vector<uint8_t> out;
    // Past the end the input reads zeros; a bounded number of characters.
    bool ok = DecodeLiterals(model, escape, out, data.size() + 1000);
    if (!ok || out != data) ++failures;
    // Calls after a failure give a byte or -1 ...
    for (int i = 0; i < 50; ++i) {
      int c = model.DecodePpmChar();
      ASSERT_TRUE(c >= -1 && c <= 255) << c;
    }
    // ... and leave nothing behind that a reset block would inherit.
    ExpectResetDecodes(model, packed, data, round);
  }
  // With the fixed seed, more than 40 of the 60 rounds must fail to reproduce the data.
  EXPECT_GT(failures, 40);
}

// Noise after a valid header: whatever it decodes to, a byte at a time, the
// model is rebuilt whole by the next reset block. (The crash-only variant of
// this loop is the fuzz target fuzz_ppm_stream.)
TEST(PpmModelTest, RandomStreamsAreSafe) {
  std::vector<uint8_t> text = TextLike(20000, 17);
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::vector<uint8_t> bytes = Noise(3000, seed);
    // Orders 2 to 32 with a 1 MB arena; order minus one goes into the low bits of a 0xA0 flags
    // byte and the size byte 0 selects 1 MB.
    PpmOptions options{static_cast<int>(seed % 31 + 2), 1};
    bytes[0] = static_cast<uint8_t>(0xA0 | (options.order - 1));
    bytes[1] = 0;
    PpmModel model;
    ByteSource src(bytes);
    int32_t escape = 2;
    ASSERT_TRUE(model.StartPpmBlock(src, escape));
    for (int i = 0; i < 20000; ++i) {
      int c = model.DecodePpmChar();
      ASSERT_TRUE(c >= -1 && c <= 255) << c;
      if (c < 0) break;
    }
    // Decoding may read a few bytes of zero past the input, but no more than 8.
    EXPECT_LE(src.pos(), bytes.size() + 8u) << "read far past the input, seed " << seed;
    ExpectResetDecodes(model, EncodeBlock(text, options), text, seed);
  }
}

}  // namespace
}  // namespace zeq

namespace zeq {
namespace {

// Archives written today must decode tomorrow: a change to the model that
// the encoder and decoder share would still round-trip, so the coded bytes of
// a fixed input are pinned here.
TEST(PpmModelTest, CodedBytesAreStable) {
  std::vector<uint8_t> data = TextLike(300000, 42, 3000);
  std::vector<uint8_t> noise = Noise(20000, 42);
  data.insert(data.begin() + 100000, noise.begin(), noise.end());
  struct Case {
    PpmOptions options;
    size_t size;
    uint32_t crc;
  } cases[] = {
      {{6, 1}, 126396, 4180976036u}, {{64, 1}, 135460, 2988381933u}, {{2, 1}, 167137, 2536959735u}};
  for (const Case& t : cases) {
    std::vector<uint8_t> packed = EncodeBlock(data, t.options);
    EXPECT_EQ(packed.size(), t.size) << t.options.order;
    EXPECT_EQ(Crc32Of(packed.data(), packed.size()), t.crc) << t.options.order;
  }
}

}  // namespace
}  // namespace zeq

namespace zeq {
namespace {

TEST(PpmModelTest, RecordsAndMatchesReadBackThroughTheHelpers) {
  std::vector<uint8_t> packed;
  PpmEncoder enc(&packed);
  ASSERT_TRUE(enc.StartBlock(true, {6, 1}));
  std::vector<std::vector<uint8_t>> bodies;
  // The sizes sit on both sides of each length form: 6/7 and 262/263, with 65535 as the largest.
  for (size_t n : {1, 6, 7, 262, 263, 65535}) {
    std::vector<uint8_t> body(n);
    for (size_t i = 0; i < n; ++i) body[i] = static_cast<uint8_t>(i * 31 + n);
    ASSERT_TRUE(enc.EncodeFilterRecord(0xA8, body.data(), body.size()));
    bodies.push_back(body);
  }
  // Lengths and distances at the edges of both match codes, plus a mid-range pair.
  const uint32_t matches[][2] = {{32, 2}, {287, 0x1000001}, {100, 4096}, {4, 1}, {259, 1}};
  for (auto& m : matches) ASSERT_TRUE(enc.EncodeMatch(m[0], m[1]));
  ASSERT_TRUE(enc.EncodeEndOfData());

  PpmModel model;
  ByteSource src(packed);
  int32_t escape = 2;
  ASSERT_TRUE(model.StartPpmBlock(src, escape));
  std::vector<uint8_t> bytes(kPpmRecordMax);
  for (const auto& body : bodies) {
    ASSERT_EQ(model.DecodePpmChar(), escape);
    ASSERT_EQ(model.DecodePpmChar(), 3);
    uint8_t first = 0;
    int32_t length = 0;
    ASSERT_TRUE(ReadPpmFilterRecord(model, first, bytes.data(), length));
    // Only the top five bits of the first byte belong to the caller; the low three bits hold the
    // length form.
    EXPECT_EQ(first & 0xF8, 0xA8);
    ASSERT_EQ(length, static_cast<int32_t>(body.size()));
    EXPECT_TRUE(std::equal(body.begin(), body.end(), bytes.begin()));
  }
  for (auto& m : matches) {
    ASSERT_EQ(model.DecodePpmChar(), escape);
    int code = model.DecodePpmChar();
    uint32_t length = 0, distance = 0;
    // The helper takes the code already read after the escape and reads the rest of the match.
    ASSERT_TRUE(ReadPpmMatch(model, code, length, distance));
    EXPECT_EQ(length, m[0]);
    EXPECT_EQ(distance, m[1]);
  }
  EXPECT_EQ(model.DecodePpmChar(), escape);
  EXPECT_EQ(model.DecodePpmChar(), 2);
  EXPECT_EQ(src.pos(), packed.size());
  uint32_t length, distance;
  // Code 1 is not a match code, so the helper refuses it without reading.
  EXPECT_FALSE(ReadPpmMatch(model, 1, length, distance));
  // Past the end the model fails or yields noise; the helpers stay in bounds.
  uint8_t first;
  int32_t n;
  for (int i = 0; i < 20; ++i) {
    // Reset before each call so a length left from a failed read is not checked.
    n = -1;
    if (ReadPpmFilterRecord(model, first, bytes.data(), n)) {
      EXPECT_GE(n, 0);
      EXPECT_LE(n, static_cast<int32_t>(kPpmRecordMax));
    }
  }
}

}  // namespace
}  // namespace zeq
