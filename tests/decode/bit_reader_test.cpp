/*
 * Tests BitReader's bit access, which reads the most significant bit first: peek, read, skip, byte
 * alignment and the variable-length number form. It also tests DecoderInput's refilling from a
 * memory source. Test bytes are written as '0'/'1' strings so each case shows its bits.
 * DecoderInput first fills 32768 bytes, keeps data in place until the read position passes half,
 * then moves the unread tail to the front. Reading past the data yields zero bytes while the
 * position stays bounded.
 */
#include "decode/bit_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_streams.h"

namespace zeq::test {
namespace {

// Packs a string of '0'/'1' (other characters ignored) into bytes.
std::vector<uint8_t> Bits(const std::string& s) {
  std::vector<uint8_t> out;
  int n = 0;
  for (char c : s) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    // Bit n goes into byte n / 8 under mask 0x80 >> (n % 8), so the first character is the top
    // bit: "101" gives 0xA0.
    if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

TEST(BitReader, VarNumberForms) {
  struct Case {
    const char* bits;
    uint32_t value;
    // The number of bits the form occupies, including its two-bit selector.
    int32_t consumed;
  };
  // From the rows: selector 00 reads 4 bits, 10 reads 16 and 11 reads 32. Selector 01 reads 8
  // bits, but when the first four of them are zero, 8 more bits follow and the value is 0xFFFFFF00
  // plus that byte (14 bits in all).
  const Case cases[] = {
      {"00 1010", 10, 6},
      {"01 0001 0000", 16, 10},
      {"01 0000 11111111", 0xFFFFFFFF, 14},
      {"01 0000 00000101", 0xFFFFFF05, 14},
      {"10 1000000000000001", 0x8001, 18},
      {"11 0000000000000001 1000000000000000", 0x18000, 34},
  };
  for (const Case& c : cases) {
    BitReader r;
    // The leading "1" and Skip(1) start each number at bit 1, so every form crosses a byte
    // boundary.
    std::vector<uint8_t> b = Bits(std::string("1") + c.bits);  // start off a byte boundary
    r.Fill(b.data(), static_cast<int32_t>(b.size()));
    r.Skip(1);
    EXPECT_EQ(r.ReadVarNumber(), c.value) << c.bits;
    EXPECT_EQ(r.bytePos * 8 + r.bitOffset, 1 + c.consumed) << c.bits;
  }
}

TEST(BitReader, PeekReadSkipAndAlign) {
  BitReader r;
  std::vector<uint8_t> b = {0xA5, 0x3C, 0xFF, 0x01};
  r.Fill(b.data(), 4);
  EXPECT_EQ(r.Peek16(), 0xA53Cu);
  EXPECT_EQ(r.ReadBits(3), 0x5u);
  // After 3 bits, the next 16 are bits 3..18 of 0xA53CFF, a right shift of 24 - 3 - 16 = 5.
  EXPECT_EQ(r.Peek16(), (0xA53CFFu >> 5) & 0xFFFF);
  EXPECT_EQ(r.ReadBits(16), (0xA53CFFu >> 5) & 0xFFFF);
  // 19 bits have been read, so alignment rounds up to byte 3.
  r.AlignToByte();
  EXPECT_EQ(r.bytePos, 3);
  EXPECT_EQ(r.bitOffset, 0);
  EXPECT_EQ(r.ReadBits(8), 0x01u);
  EXPECT_EQ(r.ReadBits(16), 0u);  // past the copy: zeros, inside the allocation
  // 5000 reads far past the data must not push bytePos beyond kMaxBytePos.
  for (int i = 0; i < 5000; ++i) r.ReadBits(16);
  EXPECT_LE(r.bytePos, BitReader::kMaxBytePos);
}

TEST(DecoderInput, RefillAppendsThenMovesPastHalf) {
  MemorySource src(std::vector<uint8_t>(100000, 7));
  DecoderInput in(src);
  in.Rewind();
  ASSERT_TRUE(in.Refill());
  // The first refill fills 32768 bytes and sets refillMark 30 bytes before that end.
  EXPECT_EQ(in.dataEnd, 32768);
  EXPECT_EQ(in.refillMark, 32768 - 30);
  in.bytePos = 16384;  // not past half: nothing moves, nothing fits
  ASSERT_TRUE(in.Refill());
  EXPECT_EQ(in.bytePos, 16384);
  EXPECT_EQ(in.dataEnd, 32768);
  // 32768 - 32748 leaves 20 unread bytes; they move to position 0 and bitOffset is kept.
  in.bytePos = 32748;  // 20 bytes left: moved to the front
  in.bitOffset = 3;
  ASSERT_TRUE(in.Refill());
  EXPECT_EQ(in.bytePos, 0);
  EXPECT_EQ(in.bitOffset, 3);
  EXPECT_EQ(in.dataEnd, 20 + 32736);  // asked for 32748 with the low 4 bits cleared
  // A position already beyond dataEnd makes Refill fail.
  in.bytePos = in.dataEnd + 1;
  EXPECT_FALSE(in.Refill());
}

TEST(DecoderInput, SourceEndIsNotAFailureButSourceErrorIs) {
  MemorySource src(std::vector<uint8_t>(10, 1));
  DecoderInput in(src);
  in.Rewind();
  EXPECT_TRUE(in.Refill());
  EXPECT_EQ(in.dataEnd, 10);
  // Reaching the end of the source is not an error, so a second refill still succeeds.
  EXPECT_TRUE(in.Refill());
  // From this point the source fails its next read, and Refill must report that.
  src.failAfter = 0;
  EXPECT_FALSE(in.Refill());
}

TEST(DecoderInput, FetchByteRefillsOnlyNearTheEnd) {
  std::vector<uint8_t> data(70000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  MemorySource src(data);
  DecoderInput in(src);
  in.Rewind();
  in.Refill();
  int reads = src.reads;
  in.bytePos = 32738;
  // 32738 equals refillMark, so no source read happens yet.
  EXPECT_EQ(in.FetchByte(), data[32738]);
  EXPECT_EQ(src.reads, reads);
  EXPECT_EQ(in.FetchByte(), data[32739]);  // at 32739 it refills first
  EXPECT_EQ(src.reads, reads + 1);
  // Run far past the data: bytes read as 0 and the position stays bounded.
  MemorySource tiny(std::vector<uint8_t>(3, 9));
  DecoderInput t(tiny);
  t.Rewind();
  t.Refill();
  // 100000 fetches over a 3-byte source run far past its data.
  for (int i = 0; i < 100000; ++i) t.FetchByte();
  EXPECT_LE(t.bytePos, BitReader::kBufferSize);
  EXPECT_FALSE(t.Refill());
}

}  // namespace
}  // namespace zeq::test
