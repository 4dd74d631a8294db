// The best level's segmented coding: data split into runs of text and of x86
// code, each run a PPM block with a model of its own, code through the x86
// filter (past 16 MB through our own filter program). Everything is decoded
// by the real decoder, archives through the extraction job.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "decode/lz_decoder.h"
#include "pack/builder_fixture.h"
#include "pack/sample_data.h"
#include "zeqpack/lib/coding/entry_encoder.h"
#include "zeqpack/lib/coding/mixed_stream_writer.h"
#include "zeqpack/lib/coding/segment_planner.h"
#include "zeqpack/lib/filters/filter_bytecode.h"
#include "zeqpack/lib/filters/segment_x86_program.h"

namespace zeq {
namespace {

namespace fs = std::filesystem;
using test::BuilderTest;
using test::Bytes;

// Machine-code-like bytes: opcode-ish filler and, every few bytes, a call or
// jump to one of a few functions. Relative operands differ at every call
// site; made absolute they repeat. `at` is the data's position in its file.
std::string X86Like(size_t size, uint32_t seed, size_t at = 0) {
  static const uint8_t filler[] = {0x48, 0x89, 0x8B, 0x45, 0x0F, 0x00, 0x83, 0xC4, 0x5D,
                                   0xC3, 0x74, 0x85, 0xFF, 0x31, 0x24, 0x10, 0x08, 0xF8};
  std::mt19937 rng(seed);
  std::vector<uint32_t> targets(40);
  for (uint32_t& t : targets) t = static_cast<uint32_t>(at + rng() % (size + 1));
  std::string out;
  out.reserve(size + 8);
  while (out.size() < size) {
    for (uint32_t n = 3 + rng() % 20; n > 0; --n) out += static_cast<char>(filler[rng() % 18]);
    out += static_cast<char>(rng() % 4 == 0 ? 0xE9 : 0xE8);
    const uint32_t next = static_cast<uint32_t>(at + out.size() + 4);
    const uint32_t rel = targets[rng() % targets.size()] - next;
    for (int k = 0; k < 4; ++k) out += static_cast<char>(rel >> (8 * k));
  }
  out.resize(size);
  return out;
}

// Classes of a layout of parts, in order.
struct Part {
  SegmentClass cls;
  size_t size;
};

std::string Compose(const std::vector<Part>& parts) {
  std::string out;
  uint32_t seed = 1;
  for (const Part& p : parts) {
    out += p.cls == SegmentClass::Text ? test::TextLike(p.size, seed)
                                       : X86Like(p.size, seed, out.size());
    ++seed;
  }
  return out;
}

TEST(SegmentPlanTest, RunsFollowTheContentAndShortIslandsJoinANeighbour) {
  const auto T = SegmentClass::Text, B = SegmentClass::Binary;
  const size_t piece = 16 * 1024, minRun = 48 * 1024;
  struct Case {
    const char* what;
    std::vector<Part> parts;
    std::vector<Part> runs;  // expected
  };
  const Case cases[] = {
      {"text only", {{T, 200000}}, {{T, 200000}}},
      {"code only", {{B, 200000}}, {{B, 200000}}},
      {"switching four times",
       {{T, 96 * 1024}, {B, 64 * 1024}, {T, 80 * 1024}, {B, 64 * 1024}, {T, 50000}},
       {{T, 96 * 1024}, {B, 64 * 1024}, {T, 80 * 1024}, {B, 64 * 1024}, {T, 50000}}},
      {"a short code island inside text",
       {{T, 64 * 1024}, {B, 16 * 1024}, {T, 64 * 1024}},
       {{T, 144 * 1024}}},
      {"a short text start", {{T, 16 * 1024}, {B, 128 * 1024}}, {{B, 144 * 1024}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string data = Compose(c.parts);
    const auto plan = PlanSegments(Bytes(data), data.size(), piece, minRun);
    ASSERT_EQ(plan.size(), c.runs.size());
    size_t at = 0;
    for (size_t k = 0; k < plan.size(); ++k) {
      EXPECT_EQ(plan[k].cls, c.runs[k].cls) << k;
      EXPECT_EQ(plan[k].offset, at) << k;
      EXPECT_EQ(plan[k].size, c.runs[k].size) << k;
      EXPECT_EQ(plan[k].x86, plan[k].cls == B) << k;
      at += plan[k].size;
    }
  }
  // A switch inside a piece is found to within a block (a 64th of a piece).
  for (size_t at : {size_t{100000}, size_t{90000}}) {
    const std::string data = Compose({{T, at}, {B, 100000}, {T, 80000}});
    const auto plan = PlanSegments(Bytes(data), data.size(), piece, minRun);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_NEAR(double(plan[1].offset), double(at), double(piece / 64)) << at;
    EXPECT_NEAR(double(plan[2].offset), double(at + 100000), double(piece / 64)) << at;
  }
  EXPECT_TRUE(PlanSegments(nullptr, 0).empty());
  // Random bytes are binary but no machine code.
  const std::string noise = test::RandomBytes(100000, 5);
  const auto plan = PlanSegments(Bytes(noise), noise.size(), piece, minRun);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].cls, B);
  EXPECT_FALSE(plan[0].x86);
}

class VectorSource final : public PackedSource {
 public:
  explicit VectorSource(const std::vector<uint8_t>& d) : data_(d) {}
  int32_t ReadPacked(uint8_t* buffer, int32_t count) override {
    const size_t n = std::min(static_cast<size_t>(count), data_.size() - pos_);
    if (n != 0) std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }

 private:
  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
};

class VectorSink final : public UnpackedSink {
 public:
  void WriteUnpacked(const uint8_t* d, size_t n) override { out.insert(out.end(), d, d + n); }
  std::string out;
};

std::string Decode(const std::vector<uint8_t>& packed, size_t size) {
  VectorSource source(packed);
  VectorSink sink;
  LzDecoder decoder(source, sink);
  decoder.outputLimit = static_cast<int64_t>(size);
  decoder.DecodeEntry(29, false);
  return sink.out;
}

TEST(SegmentedStreamTest, X86CodePast16MegabytesUsesItsOwnProgramAndGains) {
  EXPECT_NE(X86ModuloBytecode(true), StandardFilterBytecode(KindX86CallJump));
  EXPECT_NE(X86ModuloBytecode(false), X86ModuloBytecode(true));
  // Zeros up to past 16 MB (cheap for LZ), then code, then text: the code's
  // regions start on both sides of a 16 MB boundary of the x86 counting.
  const size_t lead = kX86ModuloSpan - 300000;
  const std::string code = X86Like(700000, 9, lead), text = test::TextLike(60000, 10);
  const std::string data = std::string(lead, '\0') + code + text;
  const PpmOptions small{6, 8};
  auto encode = [&](bool filtered) {
    Segment parts[] = {{SegmentKind::Lz, Bytes(data), lead},
                       {SegmentKind::Ppm, Bytes(data) + lead, code.size()},
                       {SegmentKind::Ppm, Bytes(data) + lead + code.size(), text.size()}};
    parts[1].restart = parts[2].restart = true;
    parts[1].ppm = small;
    parts[2].ppm = {12, 8};
    parts[1].filtered = filtered;
    parts[1].filter.kind = KindX86CallJump;
    MixedStreamWriter writer;
    std::vector<uint8_t> packed;
    EXPECT_TRUE(writer.EncodeSegments(parts, 3, 1, small, false, packed));
    return packed;
  };
  const std::vector<uint8_t> plain = encode(false), filtered = encode(true);
  EXPECT_TRUE(Decode(filtered, data.size()) == data);
  EXPECT_TRUE(Decode(plain, data.size()) == data);
  EXPECT_LT(filtered.size() * 20, plain.size() * 19);
}

// Long matches in a run of filtered code reach back across the filter's
// chunks but stop at each chunk's end, where the next chunk's records are
// read: a copy placed over that end decodes only if its records still come
// at the chunk's first byte.
TEST(SegmentedStreamTest, LongMatchesInFilteredCodeStopAtEachChunkEnd) {
  const size_t chunkEnd = 16 * 0x3B000;  // the first chunk's regions
  std::string code = X86Like(chunkEnd + 300000, 14);
  // Bytes without call or jump opcodes read the same filtered or not.
  std::mt19937 rng(15);
  std::string stretch(60000, '\0');
  for (char& c : stretch) c = static_cast<char>(0x40 + rng() % 48);
  code.replace(chunkEnd - 900000, stretch.size(), stretch);
  code.replace(chunkEnd - 30000, stretch.size(), stretch);
  auto encode = [&](uint32_t matchMin) {
    Segment s{SegmentKind::Ppm, Bytes(code), code.size()};
    s.restart = s.filtered = true;
    s.filter.kind = KindX86CallJump;
    s.ppm = {6, 8, matchMin};
    MixedStreamWriter writer;
    std::vector<uint8_t> packed;
    EXPECT_TRUE(writer.EncodeSegments(&s, 1, 1, s.ppm, false, packed));
    return packed;
  };
  const std::vector<uint8_t> matched = encode(48), literal = encode(0);
  EXPECT_TRUE(Decode(matched, code.size()) == code);
  // The second copy of the stretch costs next to nothing.
  EXPECT_LT(matched.size() + 20000, literal.size());
}

// LZ with the x86 filter uses the program past 16 MB at every level, the
// default and the fastest included: readers run it natively.
TEST(SegmentedStreamTest, LzLevelsFilterX86CodePast16Megabytes) {
  const size_t lead = kX86ModuloSpan + 100000;
  const std::string data = std::string(lead, '\0') + X86Like(400000, 12, lead);
  for (int level : {1, 3}) {
    MixedStreamWriter writer;
    std::vector<uint8_t> plain, filtered;
    ASSERT_TRUE(writer.EncodeLz(Bytes(data), data.size(), level, false, plain));
    writer.Reset();
    FilterSpec x86;
    x86.kind = KindX86CallJump;
    ASSERT_TRUE(writer.EncodeWithFilter(x86, Bytes(data), data.size(), level, false, filtered));
    EXPECT_TRUE(Decode(filtered, data.size()) == data) << level;
    EXPECT_LT(filtered.size() * 20, plain.size() * 19) << level;
  }
}

PackedEntry EncodeBest(const std::string& data, bool solid = false) {
  CodingOptions c;
  c.planPiece = 16 * 1024;
  c.planMinRun = 48 * 1024;
  EntryEncoder encoder(5, solid, c);
  PackedEntry out;
  encoder.Encode(Bytes(data), data.size(), out);
  return out;
}

TEST(SegmentedEntryTest, BestLevelGivesEachRunItsModel) {
  const auto T = SegmentClass::Text, B = SegmentClass::Binary;
  const std::string mixed =
      Compose({{T, 96 * 1024}, {B, 80 * 1024}, {T, 64 * 1024}, {B, 64 * 1024}, {T, 64 * 1024}});
  const PackedEntry best = EncodeBest(mixed);
  EXPECT_EQ(best.coding, EntryCoding::Segmented);
  EXPECT_EQ(CodingName(best), "ppm*5");
  // Lone code: PPM over filtered data when that beats LZ with the filter.
  const PackedEntry code = EncodeBest(X86Like(150000, 3));
  EXPECT_EQ(CodingName(code), "ppm+x86");
  // The default level does not segment.
  EntryEncoder level3(3, false);
  PackedEntry out;
  level3.Encode(Bytes(mixed), mixed.size(), out);
  EXPECT_NE(out.coding, EntryCoding::Segmented);
  EXPECT_LT(best.packed.size(), out.packed.size());
}

class SegmentedArchiveTest : public BuilderTest {
 protected:
  // Builds at the best level, extracts and tests; the codings by name.
  std::map<std::string, std::string> RoundTrip(bool solid) {
    BuildOptions options;
    options.level = 5;
    options.solid = solid;
    options.coding.planPiece = 16 * 1024;
    options.coding.planMinRun = 48 * 1024;
    return RoundTripTree(options, solid ? "solid.zeq" : "plain.zeq", solid ? "xs" : "xp");
  }
};

TEST_F(SegmentedArchiveTest, MixedFilesExtractBitForBitSolidAndNot) {
  const auto T = SegmentClass::Text, B = SegmentClass::Binary;
  const fs::path src = root_ / "src";
  Write(src / "mixed.bin",
        Compose({{T, 96 * 1024}, {B, 64 * 1024}, {T, 64 * 1024}, {B, 64 * 1024}, {T, 64 * 1024}}));
  Write(src / "code.bin", Compose({{B, 112 * 1024}, {T, 64 * 1024}}));
  Write(src / "doc.txt", test::TextLike(50000, 41));
  Write(src / "small.txt", "a short note\n");
  Write(src / "noise.bin", test::RandomBytes(20000, 42));
  for (bool solid : {false, true}) {
    SCOPED_TRACE(solid ? "solid" : "not solid");
    auto codings = RoundTrip(solid);
    EXPECT_EQ(codings["mixed.bin"], "ppm*5");
    EXPECT_EQ(codings["code.bin"], "ppm*2");
  }
}

}  // namespace
}  // namespace zeq
