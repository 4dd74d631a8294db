/*
 * Tests the CBC decryptor set up by AesSetKey. It checks single blocks against known block
 * vectors, a four-block CBC vector decrypted whole and block by block, and the handling of
 * partial, null, empty and negative lengths. It also covers rekeying, the S-box and key schedule,
 * and agreement between the accelerated and portable block functions. The decryptor's chain field
 * carries the previous ciphertext block from one call to the next, which is why several tests
 * compare it after decrypting.
 */
#include "crypto/aes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "support/hex.h"

namespace zeq {
namespace {

using test::FromHex;
using test::ToHex;

// The FromHex temporaries live until the end of the full expression, so the pointers passed to
// AesSetKey stay valid during the call.
AesDecryptor Keyed(const std::string& key, const std::string& iv) {
  AesDecryptor aes;
  AesSetKey(aes, FromHex(key).data(), kAesDecrypt, FromHex(iv).data());
  return aes;
}

TEST(Aes, BlockVectors) {
  struct Case {
    const char *key, *plain, *cipher;
  } cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32"},
  };
  for (const Case& c : cases) {
    // A zero IV makes the first CBC block the plain block cipher.
    AesDecryptor aes = Keyed(c.key, "00000000000000000000000000000000");
    std::vector<uint8_t> data = FromHex(c.cipher);
    // Decrypts in place, with input and output in the same buffer; the return value is the number
    // of bytes handled, here one block.
    EXPECT_EQ(AesDecryptCbc(aes, data.data(), 16, data.data()), 16);
    EXPECT_EQ(ToHex(data.data(), 16), c.plain);
  }
}

const char kCbcKey[] = "2b7e151628aed2a6abf7158809cf4f3c";
const char kCbcIv[] = "000102030405060708090a0b0c0d0e0f";
const char kCbcPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kCbcCipher[] =
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";

TEST(Aes, CbcVectorInOneCallAndInPieces) {
  std::vector<uint8_t> whole = FromHex(kCbcCipher);
  AesDecryptor one = Keyed(kCbcKey, kCbcIv);
  // One call over all 64 bytes is the reference that the block-by-block run below is compared
  // with.
  AesDecryptInPlace(one, whole.data(), 64);
  EXPECT_EQ(ToHex(whole.data(), 64), kCbcPlain);

  std::vector<uint8_t> pieces = FromHex(kCbcCipher);
  std::vector<uint8_t> out(64);
  AesDecryptor step = Keyed(kCbcKey, kCbcIv);
  // Four one-block calls must give the same plaintext, because each call leaves its last
  // ciphertext block in chain for the next call.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(AesDecryptCbc(step, pieces.data() + 16 * i, 16, out.data() + 16 * i), 16);
  EXPECT_EQ(out, whole);
  EXPECT_EQ(std::memcmp(one.chain, step.chain, 16), 0);
  // Hex characters 96 to 127 are ciphertext bytes 48 to 63, the last block, which is what chain
  // must hold afterwards.
  EXPECT_EQ(ToHex(step.chain, 16), std::string(kCbcCipher).substr(96));
}

TEST(Aes, PartialTailAndEmptyInputAreLeftAlone) {
  std::vector<uint8_t> data = FromHex(kCbcCipher);
  // 40 bytes is two whole blocks plus an 8-byte tail.
  data.resize(40);
  std::vector<uint8_t> before = data;
  AesDecryptor aes = Keyed(kCbcKey, kCbcIv);
  // Only the 32 bytes of whole blocks are decrypted and counted; the 8 tail bytes keep their
  // ciphertext.
  EXPECT_EQ(AesDecryptCbc(aes, data.data(), 40, data.data()), 32);
  EXPECT_EQ(ToHex(data.data(), 32), std::string(kCbcPlain).substr(0, 64));
  EXPECT_TRUE(std::equal(data.begin() + 32, data.end(), before.begin() + 32));

  // Saves chain so the three rejected calls below can be shown to leave it unchanged.
  uint8_t chain[16];
  std::memcpy(chain, aes.chain, 16);
  EXPECT_EQ(AesDecryptCbc(aes, nullptr, 32, data.data()), 0);
  EXPECT_EQ(AesDecryptCbc(aes, data.data(), 0, data.data()), 0);
  EXPECT_EQ(AesDecryptCbc(aes, data.data(), -16, data.data()), 0);
  EXPECT_EQ(std::memcmp(chain, aes.chain, 16), 0);
}

TEST(Aes, NewKeyRestartsTheChain) {
  AesDecryptor aes = Keyed(kCbcKey, kCbcIv);
  std::vector<uint8_t> data = FromHex(kCbcCipher);
  // Decrypting block 2 alone moves chain onto that block. AesSetKey must reset chain to the IV, or
  // block 1 would be combined with the wrong previous block.
  AesDecryptInPlace(aes, data.data() + 16, 16);  // chain now from block 2
  AesSetKey(aes, FromHex(kCbcKey).data(), kAesDecrypt, FromHex(kCbcIv).data());
  AesDecryptInPlace(aes, data.data(), 16);
  EXPECT_EQ(ToHex(data.data(), 16), std::string(kCbcPlain).substr(0, 32));
}

TEST(Aes, TablesAndKeySchedule) {
  const uint8_t* sbox = AesSbox();
  EXPECT_EQ(sbox[0x00], 0x63);
  EXPECT_EQ(sbox[0x53], 0xED);  // the worked example of FIPS-197
  AesDecryptor plain;
  // Mode 0 is passed here instead of kAesDecrypt, and the expected round keys are checked at
  // indices 1 and 10.
  AesSetKey(plain, FromHex("2b7e151628aed2a6abf7158809cf4f3c").data(), 0, FromHex(kCbcIv).data());
  EXPECT_EQ(ToHex(plain.roundKeys[10], 16), "d014f9a8c9ee2589e13f0cc8b6630ca6");
  EXPECT_EQ(ToHex(plain.roundKeys[1], 16), "a0fafe1788542cb123a339392a6c7605");
}

TEST(Aes, FastAndPortableFormsAgreeAtEveryLength) {
  // A null result means the processor has no AES instructions, and the test is skipped.
  AesCbcFn fast = AesDecryptBlocksFast();
  if (fast == nullptr) GTEST_SKIP() << "no AES instructions";
  std::mt19937 rng(3);
  // Each block count from 1 to 37 gets a fresh random key, IV and input; the fixed seed makes any
  // failing count reproducible.
  for (size_t blocks = 1; blocks <= 37; ++blocks) {
    std::vector<uint8_t> key(16), iv(16), in(16 * blocks);
    for (auto& b : key) b = static_cast<uint8_t>(rng());
    for (auto& b : iv) b = static_cast<uint8_t>(rng());
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    AesDecryptor a, b;
    AesSetKey(a, key.data(), kAesDecrypt, iv.data());
    AesSetKey(b, key.data(), kAesDecrypt, iv.data());
    std::vector<uint8_t> outA(in.size()), inPlace = in;
    AesDecryptBlocksPortable(a, in.data(), blocks, outA.data());
    // The fast form runs in place while the portable form writes a separate buffer. Both the
    // output bytes and the final chain must agree.
    fast(b, inPlace.data(), blocks, inPlace.data());
    ASSERT_EQ(outA, inPlace) << blocks;
    ASSERT_EQ(std::memcmp(a.chain, b.chain, 16), 0) << blocks;
  }
}

}  // namespace
}  // namespace zeq
