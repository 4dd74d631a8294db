// AES keys and IVs from a password: the password (as UTF-16LE) and an
// optional 8-byte salt are hashed 262,144 times with SHA-1. The last four
// derivations are cached for the life of the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/aes.h"

namespace zeq {

inline constexpr size_t kPasswordSize = 128;  // bytes with the terminator
inline constexpr size_t kPasswordSaltSize = 8;

// Key and IV for a password, taken from the cache or derived and cached.
void DerivePasswordKey(const char* password, const uint8_t* salt, bool preserveInput,
                       uint8_t key[16], uint8_t iv[16]);

// Sets the decryptor up with the key of the password; does nothing when the
// password is empty or `skip` is set. `salt` is 8 bytes or null.
void KeyFromPassword(AesDecryptor& aes, const uint8_t* salt, const char* password,
                     bool preserveInput, bool skip);

// The cache slot holding this derivation, or -1.
int32_t FindCachedKey(const char* password, const uint8_t* salt, bool preserveInput);

// Forgets every cached password and key (at the end of the process).
void WipeKeyCache();

// Overwrites a secret in a way the compiler keeps.
void WipeSecret(void* data, size_t size);

}  // namespace zeq
