/*
 * Turns a password and an optional salt into an AES-128 key and IV through 0x40000 rounds of SHA-1
 * over the password's UTF-16LE bytes, the salt and a 3-byte round counter. KeyFromPassword then
 * loads the result into an AesDecryptor. A four-slot cache, filled in turn and keyed by password,
 * salt and preserveInput, lets a repeated request skip the rounds.
 */
#include "crypto/password_key.h"

#include <cstring>

#include "base/charset.h"
#include "base/text.h"
#include "crypto/sha1.h"

namespace zeq {

namespace {

constexpr uint32_t kRounds = 0x40000;
// The rounds fall into 16 steps of 0x4000; a digest taken at the start of each step gives one IV
// byte.
constexpr uint32_t kIvStep = kRounds / 16;
constexpr size_t kMaxPasswordUnits = 127;

struct KeyCacheEntry {
  uint8_t key[16];
  uint8_t iv[16];
  char password[kPasswordSize];
  bool hasSalt;
  uint8_t salt[kPasswordSaltSize];
  bool preserveInput;
};

struct KeyCache {
  KeyCacheEntry entries[4];
  uint32_t next;
};

KeyCache cache;

bool Matches(const KeyCacheEntry& e, const char* password, const uint8_t* salt,
             bool preserveInput) {
  // An empty stored password marks an unused slot, so such a slot never matches.
  if (e.password[0] == '\0' || CompareExact(e.password, password) != 0) return false;
  if (e.hasSalt != (salt != nullptr)) return false;
  if (salt != nullptr && CompareBytes(e.salt, salt, kPasswordSaltSize) != 0) return false;
  return e.preserveInput == preserveInput;
}

void Derive(const char* password, const uint8_t* salt, bool preserveInput, uint8_t key[16],
            uint8_t iv[16]) {
  // Room for any 127-byte text; only the first 127 units take part.
  char16_t wide[2 * kPasswordSize];
  if (!AnsiToWide(password, wide, sizeof wide / sizeof wide[0])) wide[0] = 0;
  wide[kMaxPasswordUnits] = 0;
  uint8_t seed[2 * kMaxPasswordUnits + kPasswordSaltSize + 2];
  WideToLeBytes(wide, seed, kMaxPasswordUnits + 1);
  size_t length = 0;
  while (wide[length] != 0) ++length;
  // Each unit takes two bytes, and the salt follows directly: "ab" gives 4 bytes and then the
  // salt.
  length *= 2;
  if (salt != nullptr) {
    std::memcpy(seed + length, salt, kPasswordSaltSize);
    length += kPasswordSaltSize;
  }

  Sha1Context context;
  Sha1Init(context);
  uint32_t digest[5];
  for (uint32_t i = 0; i < kRounds; ++i) {
    // With the flag clear the seed may come back changed; the next round
    // hashes it as it now is.
    Sha1Update(context, seed, length, preserveInput);
    uint8_t counter[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                          static_cast<uint8_t>(i >> 16)};
    Sha1Update(context, counter, 3, preserveInput);
    if (i % kIvStep == 0) {
      Sha1Context copy = context;
      Sha1Final(copy, digest, preserveInput);
      // The IV byte is the low byte of the fifth word of a copy's digest, so the running hash
      // continues unchanged; i = 0x4000 fills iv[1].
      iv[i / kIvStep] = static_cast<uint8_t>(digest[4]);
    }
  }
  Sha1Final(context, digest, preserveInput);
  for (int k = 0; k < 4; ++k) {
    // The key is the first four digest words, each written low byte first.
    for (int j = 0; j < 4; ++j) key[4 * k + j] = static_cast<uint8_t>(digest[k] >> (8 * j));
  }
  WipeSecret(wide, sizeof wide);
  WipeSecret(seed, sizeof seed);
  WipeSecret(digest, sizeof digest);
}

}  // namespace

void WipeSecret(void* data, size_t size) {
  // Volatile stores are kept even though the memory is not read again.
  volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

void DerivePasswordKey(const char* password, const uint8_t* salt, bool preserveInput,
                       uint8_t key[16], uint8_t iv[16]) {
  int32_t hit = FindCachedKey(password, salt, preserveInput);
  if (hit >= 0) {
    std::memcpy(key, cache.entries[hit].key, 16);
    std::memcpy(iv, cache.entries[hit].iv, 16);
    return;
  }
  // A miss overwrites the slot after the one last written, so after four misses the oldest result
  // goes.
  KeyCacheEntry& e = cache.entries[cache.next];
  Derive(password, salt, preserveInput, e.key, e.iv);
  CopyTextN(e.password, password, sizeof e.password);
  // A cut copy gets a terminator here, so the stored text always ends within the field.
  e.password[sizeof e.password - 1] = '\0';
  e.hasSalt = salt != nullptr;
  if (salt != nullptr) {
    std::memcpy(e.salt, salt, kPasswordSaltSize);
  } else {
    std::memset(e.salt, 0, kPasswordSaltSize);
  }
  e.preserveInput = preserveInput;
  cache.next = (cache.next + 1) % 4;
  std::memcpy(key, e.key, 16);
  std::memcpy(iv, e.iv, 16);
}

int32_t FindCachedKey(const char* password, const uint8_t* salt, bool preserveInput) {
  for (int32_t i = 0; i < 4; ++i) {
    if (Matches(cache.entries[i], password, salt, preserveInput)) return i;
  }
  return -1;
}

void KeyFromPassword(AesDecryptor& aes, const uint8_t* salt, const char* password,
                     bool preserveInput, bool skip) {
  // No password, an empty one, or skip leaves the decryptor as it was.
  if (password == nullptr || password[0] == '\0' || skip) return;
  DerivePasswordKey(password, salt, preserveInput, aes.derivedKey, aes.derivedIv);
  AesSetKey(aes, aes.derivedKey, kAesDecrypt, aes.derivedIv);
}

void WipeKeyCache() {
  // Zeroing also empties every slot, since each stored password then starts with zero.
  WipeSecret(&cache, sizeof cache);
}

}  // namespace zeq
