/*
 * Checks the CRC-32 routines against known check values and against a bit-at-a-time reference
 * loop. The parameterized suite runs every case twice: once with the table form forced through
 * ForceCrcTableForm, and once with the carry-less multiplication form, which is skipped on
 * processors without it. TearDown clears the forcing so later tests get the default choice.
 * UpdateCrc32 takes and returns the running register, so updates split at any offset and length
 * must equal a single pass.
 */
#include "crypto/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "crypto/crc32_clmul.h"

namespace zeq {
namespace {

// Reference loop: each byte is XORed into the low bits, and then eight right shifts each XOR in
// the reflected polynomial when a 1 bit drops out. The caller picks the start value, and no final
// inversion is applied.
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
  // Entries 1 and 255 of the table are read directly.
  EXPECT_EQ(CrcTable()[1], 0x77073096u);
  EXPECT_EQ(CrcTable()[255], 0x2D02EF8Du);
  BuildCrcTable();
  EXPECT_EQ(Crc32Of("123456789", 9), 0xCBF43926u);
  // A zero length must return the register unchanged.
  EXPECT_EQ(UpdateCrc32(0x12345678u, "x", 0), 0x12345678u);
}

// Every case runs once with the table form forced and once with the form the
// processor allows (carry-less multiplication where it has it), so both are
// checked on a machine that has both.
enum class CrcForm { Table, Clmul };

class Crc32Forms : public ::testing::TestWithParam<CrcForm> {
 protected:
  void SetUp() override {
    // A skip in SetUp also skips the test body. The assertion afterwards confirms that the forcing
    // switch selected the requested form.
    if (GetParam() == CrcForm::Clmul && !HaveClmulCrc()) {
      GTEST_SKIP() << "no carry-less multiplication on this processor";
    }
    ForceCrcTableForm(GetParam() == CrcForm::Table);
    ASSERT_EQ(CrcUsesClmul(), GetParam() == CrcForm::Clmul);
  }
  // Clears the forcing so tests outside this suite see the processor's own choice.
  void TearDown() override { ForceCrcTableForm(false); }
};

TEST_P(Crc32Forms, KnownAnswersOfLongBuffers) {
  // 64 and more bytes reach the bulk step of either form.
  std::vector<uint8_t> zeros(4096, 0), ones(256, 0xFF);
  EXPECT_EQ(Crc32Of(zeros.data(), 64), 0x758D6336u);
  EXPECT_EQ(Crc32Of(zeros.data(), 4096), 0xC71C0011u);
  EXPECT_EQ(Crc32Of(ones.data(), 256), 0xFEA8A821u);
  std::vector<uint8_t> counting(256);
  for (size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(Crc32Of(counting.data(), 256), 0x29058C73u);
}

TEST_P(Crc32Forms, SplitUpdatesAtEveryAlignmentMatchTheBytewiseLoop) {
  std::mt19937 rng(7);
  std::vector<uint8_t> data(1000);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  uint32_t whole = BytewiseCrc(0xFFFFFFFFu, data.data(), data.size());
  // Offsets 0 to 8 move the start against 8-byte alignment, and the cuts straddle 8- and 16-byte
  // boundaries. For example, offset 3 and cut 7 hashes 3 bytes bytewise, then 7 bytes, then the
  // remaining 990.
  for (size_t offset = 0; offset < 9; ++offset) {
    for (size_t cut : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 500u, 999u}) {
      // Large cuts combined with nonzero offsets would run past the 1000 bytes, so those pairs are
      // skipped.
      if (cut + offset > data.size()) continue;
      uint32_t c = BytewiseCrc(0xFFFFFFFFu, data.data(), offset);
      c = UpdateCrc32(c, data.data() + offset, cut);
      c = UpdateCrc32(c, data.data() + offset + cut, data.size() - offset - cut);
      EXPECT_EQ(c, whole) << offset << "/" << cut;
    }
  }
}

TEST_P(Crc32Forms, LongBuffersOfEveryLengthNearTheFoldingSteps) {
  std::mt19937 rng(11);
  std::vector<uint8_t> data(4096 + 64);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  for (size_t offset : {0u, 1u, 5u, 8u}) {
    for (size_t n = 0; n < 300; ++n) {
      // A random start register keeps the comparison from depending on the usual 0xFFFFFFFF seed.
      uint32_t start = static_cast<uint32_t>(rng());
      ASSERT_EQ(UpdateCrc32(start, data.data() + offset, n),
                BytewiseCrc(start, data.data() + offset, n))
          << offset << "/" << n;
    }
    // Lengths around 1024 and 4096; the 64 spare bytes keep offset 8 plus 4096 inside the buffer.
    for (size_t n : {1023u, 1024u, 1025u, 4095u, 4096u}) {
      ASSERT_EQ(UpdateCrc32(0xFFFFFFFFu, data.data() + offset, n),
                BytewiseCrc(0xFFFFFFFFu, data.data() + offset, n));
    }
  }
}

// The lambda gives the two instances the readable names "Table" and "Clmul" in test output.
INSTANTIATE_TEST_SUITE_P(BothForms, Crc32Forms, ::testing::Values(CrcForm::Table, CrcForm::Clmul),
                         [](const auto& info) {
                           return info.param == CrcForm::Table ? std::string("Table")
                                                               : std::string("Clmul");
                         });

}  // namespace
}  // namespace zeq
