#include "crypto/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zeq {
namespace {

uint32_t BytewiseCrc(uint32_t c, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
  }
  return c;
}

TEST(Crc32, CheckValueAndTable) {
  // Used before any explicit build: the table is built on first use.
  EXPECT_EQ(Crc32Of("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(CrcTable()[1], 0x77073096u);
  EXPECT_EQ(CrcTable()[255], 0x2D02EF8Du);
  BuildCrcTable();
  EXPECT_EQ(Crc32Of("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(UpdateCrc32(0x12345678u, "x", 0), 0x12345678u);
}

TEST(Crc32, SplitUpdatesAtEveryAlignmentMatchTheBytewiseLoop) {
  std::mt19937 rng(7);
  std::vector<uint8_t> data(1000);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  uint32_t whole = BytewiseCrc(0xFFFFFFFFu, data.data(), data.size());
  for (size_t offset = 0; offset < 9; ++offset) {
    for (size_t cut : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 500u, 999u}) {
      if (cut + offset > data.size()) continue;
      uint32_t c = BytewiseCrc(0xFFFFFFFFu, data.data(), offset);
      c = UpdateCrc32(c, data.data() + offset, cut);
      c = UpdateCrc32(c, data.data() + offset + cut, data.size() - offset - cut);
      EXPECT_EQ(c, whole) << offset << "/" << cut;
    }
  }
}

}  // namespace
}  // namespace zeq

namespace zeq {
namespace {

TEST(Crc32, LongBuffersOfEveryLengthNearTheFoldingSteps) {
  std::mt19937 rng(11);
  std::vector<uint8_t> data(4096 + 64);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  for (size_t offset : {0u, 1u, 5u, 8u}) {
    for (size_t n = 0; n < 300; ++n) {
      uint32_t start = static_cast<uint32_t>(rng());
      ASSERT_EQ(UpdateCrc32(start, data.data() + offset, n),
                BytewiseCrc(start, data.data() + offset, n))
          << offset << "/" << n;
    }
    for (size_t n : {1023u, 1024u, 1025u, 4095u, 4096u}) {
      ASSERT_EQ(UpdateCrc32(0xFFFFFFFFu, data.data() + offset, n),
                BytewiseCrc(0xFFFFFFFFu, data.data() + offset, n));
    }
  }
}

}  // namespace
}  // namespace zeq
