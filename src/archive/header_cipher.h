// How the reader gets at encrypted headers without knowing the cipher or how
// the password is obtained: a key source turns the salt of each header into a
// decryptor for that header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

class HeaderDecryptor {
 public:
  // Decrypts `size` bytes in place; `size` is a whole number of cipher units
  // and consecutive calls continue the chain of the same header.
  virtual void DecryptUnits(uint8_t* data, size_t size) = 0;

 protected:
  ~HeaderDecryptor() = default;
};

class HeaderKeySource {
 public:
  // Returns the decryptor keyed for one header (owned by the source, valid
  // until the next call), or null when the user refused to give a password.
  // `preserveInput` is the cipher mode flag of newer encryption versions.
  virtual HeaderDecryptor* KeyForHeader(const char* archiveName, const uint8_t salt[8],
                                        bool preserveInput) = 0;

 protected:
  ~HeaderKeySource() = default;
};

}  // namespace zeq
