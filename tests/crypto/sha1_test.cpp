/*
 * Tests SHA-1 through Sha1Init, Sha1Update and Sha1Final, with the preserveInput flag both set and
 * clear. Standard vectors, one million 'a's and arbitrary split points must give the same digest
 * either way. With the flag clear, the blocks hashed straight from the caller's buffer are left
 * with each 4-byte group byte-reversed, and one test pins down exactly which bytes. Sha1Final
 * zeroes the whole context, and the accelerated compression function, where present, must agree
 * with the portable one.
 */
#include "crypto/sha1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/hex.h"

namespace zeq {
namespace {

using test::ToHex;

// Writes the five state words big-endian, word 0 first, so 0x67452301 becomes bytes 67 45 23 01,
// and then hex-encodes the 20 bytes.
std::string DigestHex(const uint32_t d[5]) {
  uint8_t bytes[20];
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) bytes[4 * i + j] = static_cast<uint8_t>(d[i] >> (24 - 8 * j));
  }
  return ToHex(bytes, 20);
}

// Takes the data by value, so a clear flag can only alter this copy and never the caller's vector.
std::string HashOf(std::vector<uint8_t> data, bool preserveInput) {
  Sha1Context c;
  Sha1Init(c);
  Sha1Update(c, data.data(), data.size(), preserveInput);
  uint32_t d[5];
  Sha1Final(c, d, preserveInput);
  return DigestHex(d);
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(Sha1, StandardVectorsWithEitherFlag) {
  struct Case {
    std::string text, digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HashOf(Bytes(c.text), true), c.digest) << c.text;
    EXPECT_EQ(HashOf(Bytes(c.text), false), c.digest) << c.text;
  }
}

TEST(Sha1, OneMillionA) {
  std::vector<uint8_t> chunk(1000, 'a');
  Sha1Context c;
  Sha1Init(c);
  // 1000 is not a multiple of 64, so every update after the first starts partway through a
  // buffered block.
  for (int i = 0; i < 1000; ++i) Sha1Update(c, chunk.data(), chunk.size(), true);
  uint32_t d[5];
  Sha1Final(c, d, true);
  EXPECT_EQ(DigestHex(d), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  // The context is wiped by the final step.
  Sha1Context zero;
  std::memset(&zero, 0, sizeof zero);
  // The comparison with an all-zero context shows that Sha1Final leaves no state or buffered input
  // behind.
  EXPECT_EQ(std::memcmp(&c, &zero, sizeof c), 0);
}

TEST(Sha1, FlagClearLeavesDirectBlocksOfTheCallerByteReversed) {
  std::vector<uint8_t> data(200);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  const std::vector<uint8_t> original = data;
  // The digest of an untouched copy hashed with the flag set is what the clear-flag run must also
  // produce.
  std::string expected = HashOf(original, true);

  Sha1Context c;
  Sha1Init(c);
  Sha1Update(c, data.data(), data.size(), false);
  uint32_t d[5];
  Sha1Final(c, d, false);
  EXPECT_EQ(DigestHex(d), expected);
  for (size_t i = 0; i < 200; ++i) {
    // Bytes 64..191 were hashed from the caller's buffer; the first block
    // went through the context's own buffer and the tail waits there.
    size_t from = (i >= 64 && i < 192) ? (i & ~size_t{3}) + 3 - (i & 3) : i;
    ASSERT_EQ(data[i], original[from]) << i;
  }

  // With the flag set nothing is changed, whatever the split.
  std::vector<uint8_t> kept = original;
  Sha1Init(c);
  // A 5/195 split sends the later blocks through the buffered path at odd offsets; with the flag
  // set, nothing may change.
  Sha1Update(c, kept.data(), 5, true);
  Sha1Update(c, kept.data() + 5, 195, true);
  Sha1Final(c, d, true);
  EXPECT_EQ(kept, original);
  EXPECT_EQ(DigestHex(d), expected);
}

TEST(Sha1, SplitsDoNotChangeTheDigest) {
  std::mt19937 rng(11);
  std::vector<uint8_t> data(1000);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  std::string whole = HashOf(data, true);
  // The cuts sit on and next to the 64- and 128-byte block edges, and at 500. The flag is clear,
  // so each run gets its own copy.
  for (size_t cut : {0, 1, 63, 64, 65, 127, 128, 500}) {
    std::vector<uint8_t> copy = data;
    Sha1Context c;
    Sha1Init(c);
    Sha1Update(c, copy.data(), cut, false);
    Sha1Update(c, copy.data() + cut, copy.size() - cut, false);
    uint32_t d[5];
    Sha1Final(c, d, false);
    EXPECT_EQ(DigestHex(d), whole) << cut;
  }
}

TEST(Sha1, FastAndPortableCompressionAgree) {
  Sha1CompressFn fast = Sha1CompressFast();
  // A null result means the processor has no SHA instructions, and the test is skipped.
  if (fast == nullptr) GTEST_SKIP() << "no SHA instructions";
  std::mt19937 rng(5);
  for (size_t blocks = 1; blocks <= 40; ++blocks) {
    std::vector<uint8_t> data(64 * blocks);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    uint32_t a[5], b[5];
    // Both sides start from the same random state rather than the SHA-1 initial value, so only the
    // compression step is compared.
    for (int i = 0; i < 5; ++i) a[i] = b[i] = static_cast<uint32_t>(rng());
    Sha1CompressPortable(a, data.data(), blocks);
    fast(b, data.data(), blocks);
    ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << blocks;
  }
}

}  // namespace
}  // namespace zeq
