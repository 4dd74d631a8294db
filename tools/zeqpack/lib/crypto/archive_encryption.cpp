/*
 * Keys AES-CBC encryptors from the password. Each entry gets a new key, salted at random when
 * salts are on. Header units all use one archive-wide salt that Begin draws. Derived keys and IVs
 * are wiped once the encryptor holds them.
 */
#include "zeqpack/lib/crypto/archive_encryption.h"

#include <cstring>

#include "crypto/password_key.h"
#include "platform/secret.h"

namespace zeq {

namespace {

constexpr uint8_t kPreserveInputVersion = 36;

}  // namespace

bool EntryCipher::BeginEntry(EntrySpec& spec) {
  spec.flags |= EntryFlag::Encrypted;
  spec.needVersion = options_.version;
  const uint8_t* salt = nullptr;
  if (options_.salt) {
    // A failed FillRandom returns false after the flags and version are already set, so the caller
    // must drop the spec.
    if (!os::FillRandom(spec.salt, kSaltSize)) return false;
    spec.flags |= EntryFlag::HasSalt;
    salt = spec.salt;
  }
  uint8_t key[16], iv[16];
  // Without a salt the key depends only on the password and version. Versions 36 and up use the
  // current hashing.
  DerivePasswordKey(options_.password.c_str(), salt, options_.version >= kPreserveInputVersion, key,
                    iv);
  aes_.SetKey(key, iv);
  WipeSecret(key, sizeof key);
  WipeSecret(iv, sizeof iv);
  return true;
}

size_t EntryCipher::EncryptPadded(uint8_t* data, size_t size) {
  // Zero padding fills out the last block: size 20 gives 32, with 12 zeros; size 0 encrypts
  // nothing.
  size_t padded = static_cast<size_t>(CipherPadded(size));
  std::memset(data + size, 0, padded - size);
  aes_.Encrypt(data, padded);
  return padded;
}

bool HeaderCipher::Begin() {
  return os::FillRandom(salt_, kSaltSize);
}

void HeaderCipher::NextSalt(uint8_t salt[kSaltSize]) {
  // Every header unit gets the same salt.
  std::memcpy(salt, salt_, kSaltSize);
}

void HeaderCipher::EncryptUnits(const uint8_t salt[kSaltSize], uint8_t* data, size_t size) {
  uint8_t key[16], iv[16];
  DerivePasswordKey(options_.password.c_str(), salt, options_.version >= kPreserveInputVersion, key,
                    iv);
  // A new encryptor per call restarts the chain from the derived IV for each unit.
  AesCbcEncryptor aes;
  aes.SetKey(key, iv);
  aes.Encrypt(data, size);
  WipeSecret(key, sizeof key);
  WipeSecret(iv, sizeof iv);
}

}  // namespace zeq
