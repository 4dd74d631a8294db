#include "crypto/password_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/hex.h"

namespace zeq {
namespace {

using test::FromHex;
using test::ToHex;

const uint8_t kSalt[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// Expected values come from a separate model of the derivation built on a
// standard SHA-1 with the seed's byte reversal replayed by hand.
TEST(PasswordKey, DerivedKeysAndIvs) {
  struct Case {
    const char* password;
    bool salted;
    bool preserveInput;
    const char *key, *iv;
  } cases[] = {
      {"password", false, true, "9bde0a0b8000e732fe25f1ba7e77012c",
       "353b447f82c586792fc594e64c4e67f9"},
      // A short seed never has a whole block hashed from it: the flag is moot.
      {"password", false, false, "9bde0a0b8000e732fe25f1ba7e77012c",
       "353b447f82c586792fc594e64c4e67f9"},
      {"password", true, true, "413960312dec09cdfb250251fe1be37c",
       "e32ca60bca0ab1c28908804ee237a3a8"},
      // 34 characters, no salt: 68 bytes of seed, reversed in places with the
      // flag clear.
      {"correct horse battery staple 12345", false, false, "d43bccbcc09a305b8acc847e408021b2",
       "d7544166ee89458d2985f20ede1b7149"},
      {"correct horse battery staple 12345", false, true, "5bd2b8a6f1cbd8b43b18748216130c74",
       "d74ac2eda585cbac207e07e0cc1a23ac"},
      // 30 characters and a salt: 68 bytes as well.
      {"abcdefghijklmnopqrstuvwxyz0123", true, false, "2c10513c31947b0dc9fb72f0244a0807",
       "78d8a71e0875521135d91ebd8e1cf635"},
      {"abcdefghijklmnopqrstuvwxyz0123", true, true, "002c3a182473c061a04f263fff99949c",
       "78d4b3cd25b8445560fbb3df0af5ee34"},
  };
  for (const Case& c : cases) {
    uint8_t key[16], iv[16];
    DerivePasswordKey(c.password, c.salted ? kSalt : nullptr, c.preserveInput, key, iv);
    EXPECT_EQ(ToHex(key, 16), c.key) << c.password << c.salted << c.preserveInput;
    EXPECT_EQ(ToHex(iv, 16), c.iv) << c.password << c.salted << c.preserveInput;
  }
  WipeKeyCache();
}

TEST(PasswordKey, KeyFromPasswordSetsTheDecryptorUp) {
  AesDecryptor aes;
  KeyFromPassword(aes, nullptr, "password", true, false);
  EXPECT_EQ(ToHex(aes.derivedKey, 16), "9bde0a0b8000e732fe25f1ba7e77012c");
  EXPECT_EQ(ToHex(aes.chain, 16), "353b447f82c586792fc594e64c4e67f9");
  EXPECT_EQ(aes.mode, kAesDecrypt);

  // Empty password or skip: nothing is touched.
  AesDecryptor untouched;
  KeyFromPassword(untouched, nullptr, "", true, false);
  KeyFromPassword(untouched, nullptr, "password", true, true);
  EXPECT_EQ(untouched.mode, 0);
  EXPECT_EQ(ToHex(untouched.derivedKey, 16), std::string(32, '0'));
  WipeKeyCache();
}

TEST(PasswordKey, CacheKeepsFourAndTellsSaltAndFlagApart) {
  WipeKeyCache();
  uint8_t key[16], iv[16];
  DerivePasswordKey("one", nullptr, true, key, iv);
  DerivePasswordKey("one", kSalt, true, key, iv);
  EXPECT_EQ(FindCachedKey("one", nullptr, true), 0);
  EXPECT_EQ(FindCachedKey("one", kSalt, true), 1);
  EXPECT_EQ(FindCachedKey("one", nullptr, false), -1);
  const uint8_t otherSalt[8] = {1, 2, 3, 4, 5, 6, 7, 9};
  EXPECT_EQ(FindCachedKey("one", otherSalt, true), -1);
  EXPECT_EQ(FindCachedKey("One", nullptr, true), -1);

  // A hit derives nothing and keeps the replacement order.
  DerivePasswordKey("one", nullptr, true, key, iv);
  DerivePasswordKey("one", nullptr, false, key, iv);
  DerivePasswordKey("two", nullptr, true, key, iv);
  EXPECT_EQ(FindCachedKey("one", nullptr, false), 2);
  EXPECT_EQ(FindCachedKey("two", nullptr, true), 3);
  // The fifth derivation takes the first slot.
  DerivePasswordKey("three", nullptr, true, key, iv);
  EXPECT_EQ(FindCachedKey("three", nullptr, true), 0);
  EXPECT_EQ(FindCachedKey("one", nullptr, true), -1);
  EXPECT_EQ(FindCachedKey("one", kSalt, true), 1);

  WipeKeyCache();
  EXPECT_EQ(FindCachedKey("one", kSalt, true), -1);
  // An empty password never matches a wiped slot.
  EXPECT_EQ(FindCachedKey("", nullptr, false), -1);
}

}  // namespace
}  // namespace zeq
