#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "decode/call_byte_scan.h"

namespace zeq {
namespace {

bool IsOpcode(uint8_t b, bool withJumps) {
  return b == 0xE8 || (withJumps && b == 0xE9);
}

using MaskFn = uint32_t (*)(const uint8_t*, bool);

struct NamedMask {
  const char* name;
  MaskFn mask;
};

std::vector<NamedMask> Masks() {
  std::vector<NamedMask> masks = {{"swar", &CallByteMaskSwar}, {"widest", &CallByteMask}};
#ifdef __SSE2__
  masks.push_back({"sse2", &CallByteMaskSse2});
#endif
  return masks;
}

// Opcode bytes next to their lookalikes (E9 without jumps, EA, E8 without
// its top bit, bytes one borrow away) at every offset of a block.
TEST(CallByteScan, MasksMarkExactlyTheOpcodeBytes) {
  const uint8_t kAlphabet[] = {0xE8, 0xE9, 0xEA, 0x68, 0x69, 0xE0, 0xE7, 0x00, 0x01, 0xFF};
  std::mt19937 rng(7);
  std::vector<uint8_t> block(16);
  for (int round = 0; round < 4000; ++round) {
    for (auto& b : block) b = kAlphabet[rng() % sizeof(kAlphabet)];
    if (round < 16) {  // one opcode alone, at each offset
      std::fill(block.begin(), block.end(), 0x00);
      block[round] = 0xE8;
    }
    for (bool jumps : {false, true}) {
      uint32_t expected = 0;
      for (uint32_t k = 0; k < 16; ++k) expected |= uint32_t(IsOpcode(block[k], jumps)) << k;
      for (const NamedMask& m : Masks()) {
        ASSERT_EQ(m.mask(block.data(), jumps), expected)
            << m.name << " round " << round << " jumps " << jumps;
      }
    }
  }
}

// The 64-byte mask is the four 16-byte ones, lowest bytes in the lowest bits.
TEST(CallByteScan, WideMaskMarksEachOfItsBytes) {
  std::vector<uint8_t> data(64, 0x90);
  for (uint32_t at : {0u, 15u, 16u, 33u, 63u}) data[at] = 0xE8;
  data[47] = 0xE9;
  const uint64_t calls = (1ull << 0) | (1ull << 15) | (1ull << 16) | (1ull << 33) | (1ull << 63);
  EXPECT_EQ(CallByteMask64(data.data(), false), calls);
  EXPECT_EQ(CallByteMask64(data.data(), true), calls | (1ull << 47));
}

TEST(CallByteScan, FindStopsAtTheRangeEnd) {
  std::vector<uint8_t> data(64, 0x90);
  for (uint32_t at : {3u, 17u, 31u, 32u}) data[at] = 0xE8;
  struct Case {
    uint32_t from, to, found;
  } cases[] = {
      {0, 64, 3},   {4, 64, 17},  {4, 17, 17},  {4, 18, 17}, {18, 31, 31},
      {18, 40, 31}, {32, 33, 32}, {33, 48, 48}, {5, 5, 5},   {9, 5, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindCallByte(data.data(), c.from, c.to, false), c.found) << c.from << " " << c.to;
  }
}

}  // namespace
}  // namespace zeq
