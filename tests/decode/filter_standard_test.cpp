#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "crypto/crc32.h"
#include "decode/filter_machine.h"
#include "decode/standard_filters.h"
#include "zeqpack/lib/filters/bytecode_assembler.h"
#include "zeqpack/lib/filters/filter_bytecode.h"
#include "zeqpack/lib/filters/filter_transforms.h"

namespace zeq {
namespace {

using Bytes = std::vector<uint8_t>;

// Prepares bytecode and runs it over a region the way a filter record does.
class StandardFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine.EnsureMemory();
    std::memset(machine.memory(), 0, kFilterMemorySize + kFilterMemorySpare);
  }

  Bytes Run(const Bytes& code, const Bytes& region, uint32_t r0 = 0, uint32_t r1 = 0,
            uint64_t position = 0) {
    FilterProgram program;
    machine.PrepareProgram(code.data(), code.size(), program);
    program.initialRegs[0] = r0;
    program.initialRegs[1] = r1;
    program.initialRegs[3] = kFilterGlobalAddress;
    program.initialRegs[4] = uint32_t(region.size());
    program.globalBlock.assign(64, 0);
    for (int k = 0; k < 7; ++k)
      std::memcpy(&program.globalBlock[4 * k], &program.initialRegs[k], 4);
    uint32_t length = uint32_t(region.size());
    std::memcpy(&program.globalBlock[kGlobalOutputLength], &length, 4);
    machine.StoreInMemory(0, region.data(), region.size());
    machine.RunFilter(program, position);
    outputPosition = uint32_t(program.outputStart - machine.memory());
    return Bytes(program.outputStart, program.outputStart + program.outputLength);
  }

  Bytes RunKind(StandardFilterKind kind, const Bytes& region, uint32_t r0 = 0, uint32_t r1 = 0,
                uint64_t position = 0) {
    return Run(StandardFilterBytecode(kind), region, r0, r1, position);
  }

  static Bytes RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(size);
    for (auto& x : b) x = uint8_t(rng());
    return b;
  }

  FilterMachine machine;
  uint32_t outputPosition = 0;
};

TEST_F(StandardFilterTest, WriterBytecodeIsRecognised) {
  for (const StandardFilterRow& row : standardFilters) {
    Bytes code = StandardFilterBytecode(row.kind);
    ASSERT_EQ(code.size(), row.length) << row.kind;
    EXPECT_EQ(Crc32Of(code.data(), code.size()), row.crc);
    uint8_t x = 0;
    for (size_t k = 1; k < code.size(); ++k) x ^= code[k];
    EXPECT_EQ(code[0], x);
    EXPECT_EQ(FindStandardFilter(code.data(), code.size()), row.kind);

    FilterProgram program;
    machine.PrepareProgram(code.data(), code.size(), program);
    ASSERT_EQ(program.commandCount, 2);
    EXPECT_EQ(program.commands[0].opcode, uint32_t(FilterOp::NATIVE));
    EXPECT_EQ(program.commands[0].operand1.value, uint32_t(row.kind));
    EXPECT_EQ(program.commands[1].opcode, uint32_t(FilterOp::RET));
    EXPECT_TRUE(program.constData.empty());
  }
  EXPECT_TRUE(StandardFilterBytecode(KindNone).empty());
}

TEST_F(StandardFilterTest, TableLengthWithAnotherCrcIsInterpreted) {
  // A real program padded with static data to the length of the x86 filter.
  BytecodeAssembler a;
  a.Emit(FilterOp::MOV, MemAt(0), Imm(0x55));
  size_t dataSize = 1;
  Bytes code;
  for (; dataSize < 60; ++dataSize) {
    a.SetConstData(Bytes(dataSize, 0xAA));
    code = a.Finish();
    if (code.size() == 53) break;
  }
  ASSERT_EQ(code.size(), 53u);
  ASSERT_NE(FindStandardFilter(code.data(), code.size()), KindX86Call);
  Bytes region = {0xE8, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes out = Run(code, region);
  EXPECT_EQ(out[0], 0x55);  // the program ran, not the native filter
  EXPECT_EQ(out[1], 0x00);
}

TEST_F(StandardFilterTest, X86CallAtRegionStart) {
  Bytes out = RunKind(KindX86Call, {0xE8, 0, 0, 0, 0, 0x90});
  EXPECT_EQ(out, (Bytes{0xE8, 0xFF, 0xFF, 0xFF, 0xFF, 0x90}));
}

TEST_F(StandardFilterTest, X86LeavesOutOfRangeOperandsAndSkipsThem) {
  const Bytes region = {
      0xE8, 0xE8, 0x00, 0x00, 0x01,  // operand 0x010000E8: too large, inner E8 skipped
      0xE8, 0x00, 0x00, 0x00, 0xF0,  // negative and still negative after the offset
      0x90, 0x90, 0x90, 0x90, 0x90,
  };
  EXPECT_EQ(RunKind(KindX86Call, region), region);
}

TEST_F(StandardFilterTest, X86JumpsOnlyForTheSecondKind) {
  const Bytes region = {0xE9, 0x10, 0, 0, 0, 0x90, 0x90};
  EXPECT_EQ(RunKind(KindX86Call, region), region);
  EXPECT_EQ(RunKind(KindX86CallJump, region), (Bytes{0xE9, 0x0F, 0, 0, 0, 0x90, 0x90}));
}

TEST_F(StandardFilterTest, X86RoundTrips) {
  const uint32_t positions[] = {0, 5, 0x12345, 0xFFFFF0, 0x3000000};
  for (StandardFilterKind kind : {KindX86Call, KindX86CallJump}) {
    for (uint32_t position : positions) {
      Bytes original = RandomBytes(5000, position + kind);
      std::mt19937 rng(position);
      for (int k = 0; k < 600; ++k) {
        uint32_t at = rng() % original.size();
        original[at] = (rng() & 1) ? 0xE8 : 0xE9;
        if (at + 4 < original.size()) {
          int32_t rel = int32_t(rng() % 0x20000) - 0x10000;  // near calls both ways
          if (k % 7 == 0) rel = int32_t(rng());              // anything at all
          std::memcpy(&original[at + 1], &rel, 4);
        }
      }
      // Opcodes in the last four bytes are never touched.
      original[original.size() - 4] = 0xE8;
      original[original.size() - 1] = 0xE8;
      Bytes encoded = original;
      ASSERT_TRUE(EncodeX86Targets(encoded.data(), uint32_t(encoded.size()), position,
                                   kind == KindX86CallJump));
      EXPECT_NE(encoded, original);
      EXPECT_EQ(RunKind(kind, encoded, 0, 0, position), original) << kind << " " << position;
      EXPECT_EQ(outputPosition, 0u);
    }
  }
}

// Short regions dense with opcode bytes at every offset, so opcodes fall on
// every position of the block scan and into the last four bytes, which are
// never opcodes; memory past the region holds opcode bytes that a scan
// reading whole blocks must not act on.
TEST_F(StandardFilterTest, X86DenseShortRegionsRoundTrip) {
  std::mt19937 rng(11);
  for (StandardFilterKind kind : {KindX86Call, KindX86CallJump}) {
    for (uint32_t size = 0; size <= 140; ++size) {
      for (int round = 0; round < 6; ++round) {
        Bytes original(size);
        for (auto& b : original) b = (rng() % 3 == 0) ? 0x90 : ((rng() & 1) ? 0xE8 : 0xE9);
        for (uint32_t at = 0; at + 4 < size; ++at) {
          if (rng() % 3 != 0) continue;
          int32_t rel = int32_t(rng() % 0x2000) - 0x1000;
          std::memcpy(&original[at + 1], &rel, 4);
        }
        const uint32_t position = round * 0x777;
        Bytes encoded = original;
        ASSERT_TRUE(EncodeX86Targets(encoded.data(), size, position, kind == KindX86CallJump));
        std::memset(machine.memory(), 0xE8, kFilterGlobalAddress);
        EXPECT_EQ(RunKind(kind, encoded, 0, 0, position), original)
            << kind << " size " << size << " round " << round;
        // Nothing after the region changed.
        for (uint32_t k = size; k < size + 32; ++k) ASSERT_EQ(machine.memory()[k], 0xE8) << k;
      }
    }
  }
}

TEST_F(StandardFilterTest, X86TooLargeRegionIsLeftAlone) {
  Bytes region(0x3C000, 0);
  region[0] = 0xE8;
  EXPECT_EQ(RunKind(KindX86Call, region), region);
}

// A bundle of the given template whose three slots hold branch opcode 5 and
// a recognisable 20-bit target.
Bytes MakeBundle(uint32_t templ, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(16);
  for (auto& x : b) x = uint8_t(rng());
  b[0] = uint8_t((b[0] & 0xE0) | templ);
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t s = 41 * i + 5;
    if (s + 41 > 128) break;
    Bytes padded(b);
    padded.resize(20, 0);
    WriteBundleBits(padded.data(), (rng() & 1) ? 5 : 4, s + 37, 4);
    WriteBundleBits(padded.data(), rng() & 0xFFFFF, s + 13, 20);
    std::memcpy(b.data(), padded.data(), 16);
  }
  return b;
}

TEST_F(StandardFilterTest, Ia64RoundTripsEveryTemplate) {
  for (uint32_t position : {0u, 0x1230u, 0xFFFFFF00u}) {
    Bytes original;
    for (uint32_t templ = 0; templ < 32; ++templ) {
      for (uint32_t k = 0; k < 3; ++k) {
        Bytes bundle = MakeBundle(templ, templ * 7 + k);
        original.insert(original.end(), bundle.begin(), bundle.end());
      }
    }
    original.resize(original.size() + 5, 0x11);  // a tail shorter than a bundle
    Bytes encoded = original;
    EncodeIa64Branches(encoded.data(), uint32_t(encoded.size()), position);
    EXPECT_NE(encoded, original);
    EXPECT_EQ(RunKind(KindIa64Branch, encoded, 0, 0, position), original);
  }
}

TEST_F(StandardFilterTest, Ia64ChangesOnlyBranchSlots) {
  Bytes region(48, 0);
  region[0] = 0x10;  // template 16: slot 2 only
  WriteBundleBits(region.data(), 5, 87 + 37, 4);
  WriteBundleBits(region.data(), 0x00010, 87 + 13, 20);
  WriteBundleBits(region.data(), 5, 46 + 37, 4);  // slot 1: not a branch slot here
  WriteBundleBits(region.data(), 0x00010, 46 + 13, 20);
  Bytes out = RunKind(KindIa64Branch, region, 0, 0, 0x30);  // base 3
  EXPECT_EQ(ReadBundleBits(out.data(), 87 + 13, 20), 0x0000Du);
  EXPECT_EQ(ReadBundleBits(out.data(), 46 + 13, 20), 0x00010u);
}

TEST_F(StandardFilterTest, BundleBitsReadAndWrite) {
  Bytes data(8, 0xFF);
  WriteBundleBits(data.data(), 0x5, 3, 4);
  EXPECT_EQ(data[0], 0xAF);  // bits 3..6 hold 0101
  EXPECT_EQ(ReadBundleBits(data.data(), 3, 4), 5u);
  WriteBundleBits(data.data(), 0xABCDE, 13, 20);
  EXPECT_EQ(ReadBundleBits(data.data(), 13, 20), 0xABCDEu);
  EXPECT_EQ(ReadBundleBits(data.data(), 33, 3), 7u);  // neighbours kept
  EXPECT_EQ(data[1] & 0x1F, 0x1F);
}

TEST_F(StandardFilterTest, DeltaRoundTripsChannelCounts) {
  for (uint32_t channels : {1u, 2u, 3u, 4u, 7u}) {
    for (uint32_t size : {1u, 10u, 1001u, 30000u}) {
      Bytes original = RandomBytes(size, channels * size);
      Bytes encoded = EncodeDelta(original.data(), size, channels);
      ASSERT_EQ(encoded.size(), size);
      EXPECT_EQ(RunKind(KindDelta, encoded, channels), original) << channels << " " << size;
      EXPECT_EQ(outputPosition, size);
    }
  }
}

TEST_F(StandardFilterTest, RgbRoundTripsWidthsAndRedPositions) {
  for (uint32_t width : {6u, 51u, 300u, 3000u}) {
    for (uint32_t red : {0u, 1u, 2u}) {
      for (uint32_t size : {2u, 100u, 9000u, 9001u}) {
        // Smooth rows so that the upper prediction matters.
        Bytes original(size);
        for (uint32_t j = 0; j < size; ++j) {
          original[j] = uint8_t((j % width) * 3 + (j / width) * 5 + (j % 3) * 40 + (j * 7 % 11));
        }
        Bytes encoded = EncodeRgb(original.data(), size, width, red);
        ASSERT_EQ(encoded.size(), size);
        EXPECT_EQ(RunKind(KindRgb, encoded, width, red), original)
            << width << " " << red << " " << size;
      }
    }
  }
}

TEST_F(StandardFilterTest, AudioRoundTripsChannelCounts) {
  for (uint32_t channels : {1u, 2u, 4u}) {
    const uint32_t size = 20000;
    Bytes original(size);
    std::mt19937 rng(channels);
    for (uint32_t j = 0; j < size; ++j) {
      int32_t wave = int32_t(60 * ((j / channels) % 50 < 25 ? 1 : -1)) + int32_t(rng() % 9);
      original[j] = uint8_t(128 + wave + int32_t(j % channels) * 10);
    }
    Bytes encoded = EncodeAudio(original.data(), size, channels);
    ASSERT_EQ(encoded.size(), size);
    EXPECT_EQ(RunKind(KindAudio, encoded, channels), original) << channels;
  }
  Bytes noise = RandomBytes(5000, 99);
  EXPECT_EQ(RunKind(KindAudio, EncodeAudio(noise.data(), 5000, 3), 3), noise);
}

// Expected bytes worked out from the filter rules by hand, not by our
// encoders: a misreading shared by encoder and decoder would round-trip.
TEST_F(StandardFilterTest, DeltaWorkedBytes) {
  // Channel 0 takes the first four source bytes, channel 1 the next four:
  // 0-10 = F6, F6-20 = E2, E2-3 = DF, DF-5 = DA; 0-FA = 06, 06-1 = 05,
  // 05-0 = 05, 05-FF = 06.
  EXPECT_EQ(RunKind(KindDelta, {10, 20, 3, 5, 0xFA, 1, 0, 0xFF}, 2),
            (Bytes{0xF6, 0x06, 0xE2, 0x05, 0xDF, 0x05, 0xDA, 0x06}));
  EXPECT_EQ(outputPosition, 8u);
  const Bytes source = {0x0B, 0x30, 0x55, 0x7A, 0x9F, 0xC4, 0xE9, 0x0E, 0x33, 0x58, 0x7D, 0xA2,
                        0xC7, 0xEC, 0x11, 0x36, 0x5B, 0x80, 0xA5, 0xCA, 0xEF, 0x14, 0x39, 0x5E};
  EXPECT_EQ(RunKind(KindDelta, source, 3),
            (Bytes{0xF5, 0xCD, 0xA5, 0xC5, 0x75, 0x25, 0x70, 0xF8, 0x80, 0xF6, 0x56, 0xB6,
                   0x57, 0x8F, 0xC7, 0x93, 0xA3, 0xB3, 0xAA, 0x92, 0x7A, 0x9C, 0x5C, 0x1C}));
}

TEST_F(StandardFilterTest, RgbWorkedBytes) {
  // Row width 9 (the upper neighbour 6 bytes back, upper-left 9), red at 1.
  // Channel 0 is decoded first (source bytes 0..9 to j = 0, 3, ..., 27):
  // j = 0, 3: left only, 0-FA = 06, 06-3C = CA; j = 6: a = out[0] = 06,
  // b = out[-3] is not used as j - 6 < 3 ... j = 9: a = out[3] = CA,
  // b = out[0] = 06, p = prev + a - b, and so on; the choices over the 30
  // bytes take the left neighbour, the upper one and the upper-left one.
  // Then green is added to red (j = 1, 4, ...) and blue.
  const Bytes source = {0xFA, 0x3C, 0x71, 0xA6, 0xEE, 0x10, 0x45, 0x7A, 0xE2, 0xE4,
                        0x19, 0x4E, 0xD6, 0xB8, 0xED, 0x22, 0xCA, 0x8C, 0xC1, 0xF6,
                        0xBE, 0x60, 0x95, 0xCA, 0xB2, 0x34, 0x69, 0x9E, 0xA6, 0x08};
  EXPECT_EQ(RunKind(KindRgb, source, 9, 1),
            (Bytes{0x06, 0x29, 0x42, 0x0C, 0x7B, 0xE2, 0x3B, 0x10, 0x4D, 0x71,
                   0xF9, 0x18, 0x4E, 0x5A, 0x66, 0x7A, 0xB6, 0xE4, 0xC3, 0x92,
                   0x7B, 0xE0, 0xD1, 0x46, 0x43, 0xF6, 0xA0, 0x21, 0x95, 0x73}));
  EXPECT_EQ(outputPosition, 30u);
}

TEST_F(StandardFilterTest, AudioWorkedBytes) {
  // One channel, 48 samples: the coefficients stay 0 until the 33rd sample
  // (the first adaptation sees equal sums), so out = prev - cur there; the
  // sums of the first 32 samples make the 33rd lower k3 to -1, which the
  // last 15 bytes show.
  const Bytes mono = {0x03, 0x03, 0x03, 0x03, 0x01, 0xFD, 0xFF, 0x01, 0x01, 0xFF, 0xFD, 0x01,
                      0xFF, 0x01, 0x01, 0xFD, 0x01, 0x01, 0xFF, 0x01, 0xFD, 0xFF, 0x01, 0x01,
                      0xFF, 0xFD, 0x01, 0xFF, 0x01, 0x01, 0xFD, 0x01, 0x01, 0xFF, 0x01, 0xFD,
                      0xFF, 0x01, 0x01, 0xFF, 0xFD, 0x01, 0xFF, 0x01, 0x01, 0xFD, 0x01, 0x01};
  EXPECT_EQ(RunKind(KindAudio, mono, 1),
            (Bytes{0xFD, 0xFA, 0xF7, 0xF4, 0xF3, 0xF6, 0xF7, 0xF6, 0xF5, 0xF6, 0xF9, 0xF8,
                   0xF9, 0xF8, 0xF7, 0xFA, 0xF9, 0xF8, 0xF9, 0xF8, 0xFB, 0xFC, 0xFB, 0xFA,
                   0xFB, 0xFE, 0xFD, 0xFE, 0xFD, 0xFC, 0xFF, 0xFE, 0xFD, 0xFE, 0xFD, 0xFF,
                   0x00, 0xFE, 0xFD, 0xFE, 0x00, 0xFE, 0xFE, 0xFD, 0xFB, 0xFE, 0xFD, 0xFB}));
  // Two channels interleaved: channel 0 reads source bytes 0..5 into the even
  // positions, channel 1 bytes 6..11 into the odd ones. First sample of each:
  // 0-05 = FB and 0-00 = 00.
  EXPECT_EQ(RunKind(KindAudio,
                    {0x05, 0xF0, 0x01, 0x02, 0x03, 0xFE, 0x00, 0x07, 0x09, 0x80, 0x7F, 0x01}, 2),
            (Bytes{0xFB, 0x00, 0x0B, 0xF9, 0x0A, 0xF0, 0x08, 0x70, 0x05, 0xF1, 0x07, 0xF0}));
}

TEST_F(StandardFilterTest, UpperCaseEscapes) {
  EXPECT_EQ(RunKind(KindUpperCase, {0x02, 0x61}), (Bytes{0x41}));
  EXPECT_EQ(RunKind(KindUpperCase, {0x02, 0x02, 0x7A}), (Bytes{0x02, 0x7A}));
  // A trailing escape takes its partner from the first output byte.
  EXPECT_EQ(RunKind(KindUpperCase, {0x62, 0x02}), (Bytes{0x62, 0x42}));
  EXPECT_EQ(outputPosition, 2u);

  const std::string text = "Hello World, THIS is \x02 Text.";
  Bytes encoded = EncodeUpperCase(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  Bytes out = RunKind(KindUpperCase, encoded);
  EXPECT_EQ(std::string(out.begin(), out.end()), text);
}

TEST_F(StandardFilterTest, TwoPartFiltersAtTheirLimit) {
  Bytes region(0x1E000, 0x33);
  struct Case {
    StandardFilterKind kind;
    uint32_t position;
  } cases[] = {{KindRgb, 0x1E000}, {KindAudio, 0x1E000}, {KindDelta, 0x1E000}, {KindUpperCase, 0}};
  for (const Case& c : cases) {
    std::memset(machine.memory(), 0x44, kFilterMemorySize);
    Bytes out = RunKind(c.kind, region, 3, 0);
    EXPECT_EQ(outputPosition, c.position) << c.kind;
    EXPECT_EQ(out.size(), 0x1E000u);
    EXPECT_EQ(out[0], c.kind == KindUpperCase ? 0x33 : 0x44) << c.kind;  // untouched
  }
}

TEST_F(StandardFilterTest, AbsurdParametersStayInsideMemory) {
  Bytes region = RandomBytes(0x1DFFF, 5);
  const uint32_t odd[] = {0, 1, 2, 0x1DFFF, 0x1E000, 0x7FFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF};
  for (uint32_t v : odd) {
    for (StandardFilterKind kind : {KindRgb, KindAudio, KindDelta}) {
      Bytes out = RunKind(kind, region, v, v);
      EXPECT_EQ(out.size(), region.size());
    }
  }
  // Without an upper row, RGB prediction is the left neighbour only.
  Bytes small = {10, 20, 30, 40, 50, 60};
  Bytes asWide = RunKind(KindRgb, small, 1000, 1000);
  EXPECT_EQ(RunKind(KindRgb, small, 1, 1000), asWide);
}

}  // namespace
}  // namespace zeq
