// AES-128 encryption in CBC mode, the archiver's side of the module's
// decryptor. The key schedule is the module's (the plain form); the rounds
// use the AES instructions where the processor has them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/aes.h"

namespace zeq {

class AesCbcEncryptor {
 public:
  void SetKey(const uint8_t key[16], const uint8_t iv[16]);
  // Encrypts whole 16-byte blocks in place; the chain runs on across calls.
  void Encrypt(uint8_t* data, size_t size);
  // The two forms, for tests.
  void EncryptPortable(uint8_t* data, size_t size);
  bool EncryptFast(uint8_t* data, size_t size);

 private:
  AesDecryptor schedule_;  // mode 0: round keys as expanded
};

}  // namespace zeq
