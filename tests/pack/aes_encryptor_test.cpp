/*
 * Checks the CBC encryptor against the NIST SP 800-38A CBC example and against the module's own
 * decryptor. The portable form is fed the example in two calls. The fast form may report that it
 * cannot run, and then its part is skipped. The second test encrypts random buffers of 1 to 33
 * blocks with both forms and requires them to agree whenever the fast form runs. It then decrypts
 * the portable output and expects the plain bytes back.
 */
#include "zeqpack/lib/crypto/aes_encryptor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/hex.h"

namespace zeq {
namespace {

// The CBC example of NIST SP 800-38A (F.2.1), through both forms.
TEST(AesCbcEncryptor, StandardCbcVector) {
  const std::vector<uint8_t> key = test::FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  const std::vector<uint8_t> iv = test::FromHex("000102030405060708090a0b0c0d0e0f");
  const std::vector<uint8_t> plain = test::FromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const std::vector<uint8_t> cipher = test::FromHex(
      "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
      "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
  // A fresh encryptor is needed here, because the portable one has already moved its chaining
  // value past the last block.
  AesCbcEncryptor portable;
  portable.SetKey(key.data(), iv.data());
  std::vector<uint8_t> a = plain;
  portable.EncryptPortable(a.data(), 16);  // the chain runs on across calls
  portable.EncryptPortable(a.data() + 16, 48);
  EXPECT_EQ(a, cipher);

  AesCbcEncryptor fast;
  fast.SetKey(key.data(), iv.data());
  std::vector<uint8_t> b = plain;
  // A false return ends the test as skipped, after the portable check above has already been
  // counted.
  if (!fast.EncryptFast(b.data(), b.size())) GTEST_SKIP() << "no AES instructions";
  EXPECT_EQ(b, cipher);
}

TEST(AesCbcEncryptor, FormsAgreeAndTheModuleDecrypts) {
  std::mt19937 rng(9);
  // Every length is a whole number of 16-byte blocks, from 16 to 528 bytes.
  for (size_t blocks = 1; blocks <= 33; ++blocks) {
    uint8_t key[16], iv[16];
    for (auto& k : key) k = static_cast<uint8_t>(rng());
    for (auto& v : iv) v = static_cast<uint8_t>(rng());
    std::vector<uint8_t> plain(16 * blocks);
    for (auto& p : plain) p = static_cast<uint8_t>(rng());
    AesCbcEncryptor one, two;
    one.SetKey(key, iv);
    two.SetKey(key, iv);
    std::vector<uint8_t> a = plain, b = plain;
    one.EncryptPortable(a.data(), a.size());
    // Without the fast form, only the portable output and its decryption are checked for this
    // size.
    if (two.EncryptFast(b.data(), b.size())) {
      ASSERT_EQ(a, b) << blocks;
    }
    AesDecryptor aes;
    // The decryptor is keyed with the same key and IV, so decrypting undoes the whole chain in one
    // call.
    AesSetKey(aes, key, kAesDecrypt, iv);
    AesDecryptInPlace(aes, a.data(), static_cast<int64_t>(a.size()));
    ASSERT_EQ(a, plain) << blocks;
  }
}

}  // namespace
}  // namespace zeq
