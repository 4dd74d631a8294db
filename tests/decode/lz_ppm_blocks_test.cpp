// PPM blocks inside the LZ stream: switching block kinds, solid
// continuation, escape codes, and damaged data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lz_test_support.h"
#include "zeqpack/lib/coding/mixed_stream_writer.h"
#include "zeqpack/lib/filters/bytecode_assembler.h"
#include "zeqpack/lib/filters/filter_record_writer.h"
#include "zeqpack/lib/ppm/ppm_encoder.h"

namespace zeq {
namespace {

using Bytes = std::vector<uint8_t>;
using test::LzHarness;
using test::PseudoRandomBytes;

Bytes Text(size_t n, uint32_t seed) {
  static const char* words[] = {"the ",  "filter ", "window ", "model ", "block ", "\n", "of ",
                                "data ", "and ",    "\x02",    "PPM ",   "LZ ",    ", "};
  Bytes out;
  uint32_t x = seed * 2654435761u + 7;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    const char* w = words[(x >> 16) % 13];
    out.insert(out.end(), w, w + std::char_traits<char>::length(w));
  }
  out.resize(n);
  return out;
}

Bytes Concat(std::initializer_list<const Bytes*> parts) {
  Bytes out;
  for (const Bytes* p : parts) out.insert(out.end(), p->begin(), p->end());
  return out;
}

const PpmOptions kSmallModel{6, 4};

TEST(LzPpmBlocksTest, BlocksSwitchBetweenPpmAndLz) {
  Bytes a = Text(20000, 1), b = PseudoRandomBytes(30000, 2, 16), c = Text(15000, 3);
  struct Case {
    const char* name;
    SegmentKind kinds[3];
  } cases[] = {
      {"ppm lz ppm", {SegmentKind::Ppm, SegmentKind::Lz, SegmentKind::Ppm}},
      {"lz ppm lz", {SegmentKind::Lz, SegmentKind::Ppm, SegmentKind::Lz}},
      {"ppm ppm lz", {SegmentKind::Ppm, SegmentKind::Ppm, SegmentKind::Lz}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Segment segs[] = {{k.kinds[0], a.data(), a.size()},
                      {k.kinds[1], b.data(), b.size()},
                      {k.kinds[2], c.data(), c.size()}};
    MixedStreamWriter writer;
    Bytes packed;
    ASSERT_TRUE(writer.EncodeSegments(segs, 3, 3, kSmallModel, false, packed));
    LzHarness h;
    EXPECT_EQ(h.Decode(packed, 65000), Concat({&a, &b, &c}));
  }
}

// Both inputs come from Text with seed 4, so they are byte-for-byte equal; the second is written
// solid, so its model has already seen every byte.
TEST(LzPpmBlocksTest, SolidEntriesContinueTheModelWithoutAReset) {
  Bytes one = Text(40000, 4), two = Text(40000, 4);
  MixedStreamWriter writer;
  Bytes p1, p2;
  ASSERT_TRUE(writer.EncodeWithPpm(one.data(), one.size(), kSmallModel, false, p1));
  ASSERT_TRUE(writer.EncodeWithPpm(two.data(), two.size(), kSmallModel, true, p2));
  ASSERT_FALSE(p2.empty());
  // The mask keeps bits 0x80 and 0x20 of the first byte: 0x80 must be set and 0x20 clear, as in
  // the fresh-decoder case at the end of this file.
  EXPECT_EQ(p2[0] & 0xA0, 0x80);    // PPM header without the reset flag
  EXPECT_LT(p2.size(), p1.size());  // the continued model has seen this text
  LzHarness h;
  EXPECT_EQ(h.Decode(p1, int64_t(one.size())), one);
  // The same harness is reused with solid set, so the decoder still holds the model built while
  // decoding p1.
  EXPECT_EQ(h.Decode(p2, int64_t(two.size()), true), two);
  // Without the first entry the second cannot be decoded.
  LzHarness alone;
  // A fresh harness has no model to continue, so the output must differ from the text.
  EXPECT_NE(alone.Decode(p2, int64_t(two.size()), true), two);
}

// Long repeats go as matches: longer than one match holds, a run of one byte
// (distance 1, at most 259 bytes a match), and a repeat right at the end.
TEST(LzPpmBlocksTest, LongRepeatsTravelAsMatches) {
  // The 1000-byte run of 'z' is longer than one distance-1 match can carry (259 bytes), so it
  // needs several matches; tail repeats the last 300 bytes of a at the very end of the data.
  Bytes a = Text(3000, 5), noise = PseudoRandomBytes(5000, 6, 256), run(1000, 'z');
  Bytes tail(a.end() - 300, a.end());
  Bytes data = Concat({&a, &noise, &a, &run, &noise, &tail});
  MixedStreamWriter writer;
  Bytes plain, matched;
  ASSERT_TRUE(writer.EncodeWithPpm(data.data(), data.size(), kSmallModel, false, plain));
  // 287 equals the longest copy written by hand in the escape-code test below; even at that
  // minimum the repeats must still save bytes.
  for (uint32_t minLength : {32u, 200u, 287u}) {
    SCOPED_TRACE(minLength);
    PpmOptions options = kSmallModel;
    options.matchMin = minLength;
    matched.clear();
    ASSERT_TRUE(writer.EncodeWithPpm(data.data(), data.size(), options, false, matched));
    // Each matched stream must be more than 200 bytes smaller than the stream coded without
    // matches.
    EXPECT_LT(matched.size() + 200, plain.size());
    LzHarness h;
    EXPECT_EQ(h.Decode(matched, int64_t(data.size())), data);
  }
}

TEST(LzPpmBlocksTest, PassingTheOutputLimitStopsWithinOneCopy) {
  // As in LZ blocks: a PPM block longer than its entry ends soon after the
  // output passes the limit, with the bytes up to the limit handed on.
  Bytes data = Text(200000, 9);
  MixedStreamWriter writer;
  Bytes packed;
  ASSERT_TRUE(writer.EncodeWithPpm(data.data(), data.size(), kSmallModel, false, packed));
  for (int64_t limit : {int64_t{1}, int64_t{5000}}) {
    SCOPED_TRACE(limit);
    LzHarness h;
    EXPECT_EQ(h.Decode(packed, limit), Bytes(data.begin(), data.begin() + limit));
    // Decoding runs past the limit but stops within one copy: for a limit of 5000 the count lies
    // in (5000, 5000 + kMaxPpmMatch].
    EXPECT_GT(h.decoder->outputCount, limit);
    EXPECT_LE(h.decoder->outputCount, limit + int64_t{kMaxPpmMatch});
  }
}

// Six entries share one writer and one harness; only the first is non-solid, so decoding passes k
// > 0. The data order is a, b, d, c, e, a, matching the encode calls. The last entry repeats a
// across PPM and filter entries in between.
TEST(LzPpmBlocksTest, SolidChainMixesEveryEntryKind) {
  Bytes a = Text(30000, 5), b = Text(30000, 6), c = PseudoRandomBytes(20000, 7, 8),
        d = Text(10000, 8), e = Text(5000, 9);
  MixedStreamWriter writer;
  std::vector<Bytes> packed(6);
  ASSERT_TRUE(writer.EncodeLz(a.data(), a.size(), 3, false, packed[0]));
  ASSERT_TRUE(writer.EncodeLz(b.data(), b.size(), 3, true, packed[1]));
  ASSERT_TRUE(writer.EncodeWithPpm(d.data(), d.size(), kSmallModel, true, packed[2]));
  ASSERT_TRUE(writer.EncodeWithFilter({KindDelta, 2}, c.data(), c.size(), 3, true, packed[3]));
  ASSERT_TRUE(writer.EncodeWithPpm(e.data(), e.size(), kSmallModel, true, packed[4]));
  ASSERT_TRUE(writer.EncodeLz(a.data(), a.size(), 3, true, packed[5]));
  const Bytes* data[] = {&a, &b, &d, &c, &e, &a};
  LzHarness h;
  for (size_t k = 0; k < packed.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(h.Decode(packed[k], int64_t(data[k]->size()), k > 0), *data[k]);
  }
}

TEST(LzPpmBlocksTest, EscapeCodesInsideAPpmBlock) {
  // XORs its region with 0x5A.
  BytecodeAssembler a;
  uint32_t loop = a.NewLabel(), done = a.NewLabel();
  a.Emit(FilterOp::MOV, R(1), Imm(0));
  a.Bind(loop);
  a.Emit(FilterOp::CMP, R(1), R(4));
  a.Emit(FilterOp::JAE, BytecodeAssembler::To(done));
  a.EmitByte(FilterOp::XOR, Mem(1), Imm(0x5A));
  a.Emit(FilterOp::INC, R(1));
  a.Emit(FilterOp::JMP, BytecodeAssembler::To(loop));
  a.Bind(done);

  Bytes head = Text(3000, 10);
  Bytes packed;
  PpmEncoder enc(&packed);
  ASSERT_TRUE(enc.StartBlock(true, kSmallModel));
  ASSERT_TRUE(enc.EncodeLiterals(head.data(), head.size()));
  FilterRecordFields f;
  f.number = 0;
  f.start = 100;
  f.length = 500;
  f.bytecode = a.Finish();
  FilterRecordBody body = BuildFilterRecord(f);
  ASSERT_TRUE(enc.EncodeFilterRecord(body.first, body.bytes.data(), body.bytes.size()));
  // Distance 3000 equals head's size, so this copies head's first 287 bytes; the copy does not
  // overlap its own output.
  ASSERT_TRUE(enc.EncodeMatch(287, 3000));  // the longest copy
  ASSERT_TRUE(enc.EncodeMatch(259, 1));     // a run of the last byte
  ASSERT_TRUE(enc.EncodeLiterals(head.data(), 1000));
  ASSERT_TRUE(enc.EncodeEndOfData());

  Bytes expected = head;
  // Builds the same output by hand: the copy, then 259 repeats of the last byte, then the first
  // 1000 bytes of head again.
  for (size_t k = 0; k < 287; ++k) expected.push_back(expected[expected.size() - 3000]);
  for (size_t k = 0; k < 259; ++k) expected.push_back(expected.back());
  expected.insert(expected.end(), head.begin(), head.begin() + 1000);
  // The record came after 3000 bytes with start 100 and length 500, giving bytes 3100..3599. That
  // region covers the end of the copy (3000..3286), the whole run (3287..3545) and the first
  // literals.
  for (size_t k = 3100; k < 3600; ++k) expected[k] ^= 0x5A;
  LzHarness h;
  EXPECT_EQ(h.Decode(packed, int64_t(expected.size())), expected);
}

TEST(LzPpmBlocksTest, PpmCopiesNeverOverwriteBytesNotHandedOn) {
  // Many longest copies in a row cross the flush margin repeatedly.
  Bytes seed = Text(5000, 11);
  Bytes packed;
  PpmEncoder enc(&packed);
  ASSERT_TRUE(enc.StartBlock(true, kSmallModel));
  ASSERT_TRUE(enc.EncodeLiterals(seed.data(), seed.size()));
  Bytes expected = seed;
  // 4194304 is the window size also used by TokenModel; going 100000 past it makes the write
  // position wrap while 287-byte copies keep arriving.
  while (expected.size() < 4194304 + 100000) {
    ASSERT_TRUE(enc.EncodeMatch(287, 4999));
    for (int k = 0; k < 287; ++k) expected.push_back(expected[expected.size() - 4999]);
  }
  ASSERT_TRUE(enc.EncodeEndOfData());
  LzHarness h;
  Bytes got = h.Decode(packed, int64_t(expected.size()));
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
}

TEST(LzPpmBlocksTest, DamagedPpmDataEndsTheEntry) {
  Bytes text = Text(30000, 12);
  Segment segs[] = {{SegmentKind::Ppm, text.data(), 15000},
                    {SegmentKind::Lz, text.data() + 15000, 5000},
                    {SegmentKind::Ppm, text.data() + 20000, 10000}};
  MixedStreamWriter writer;
  Bytes packed;
  ASSERT_TRUE(writer.EncodeSegments(segs, 3, 3, kSmallModel, false, packed));
  LzHarness h;
  ASSERT_EQ(h.Decode(packed, int64_t(text.size())), text);
  // Truncated anywhere: decoding stops, never with the full data.
  for (size_t cut = 0; cut < packed.size(); cut += 97) {
    Bytes part(packed.begin(), packed.begin() + cut);
    EXPECT_NE(h.Decode(part, int64_t(text.size())), text) << cut;
  }
  // Flipped bytes: decoding ends (the CRC check upstream catches the rest).
  for (size_t at = 0; at < packed.size(); at += 131) {
    Bytes bad = packed;
    bad[at] ^= 0x5B;
    h.Decode(bad, int64_t(text.size()));
  }
  // A header without the reset flag on a fresh decoder fails.
  LzHarness fresh;
  // The first byte 0x80 marks a PPM header with the reset flag clear. A fresh decoder has no model
  // to continue, so nothing is written.
  EXPECT_TRUE(fresh.Decode(Bytes{0x80, 0, 0, 0, 0, 0, 0, 0}, 100).empty());
}

}  // namespace
}  // namespace zeq
