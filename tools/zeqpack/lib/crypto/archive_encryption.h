// What the archiver encrypts and how: file data (each entry with a fresh
// random salt unless salts are turned off) and optionally the headers
// (one random salt per archive, so the headers cost one key derivation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "zeqpack/lib/archive/archive_writer.h"
#include "zeqpack/lib/crypto/aes_encryptor.h"

namespace zeq {

struct EncryptionOptions {
  // Empty: nothing is encrypted. At most 127 bytes take part.
  std::string password;
  // 29: the password is hashed as the older versions do (a long password
  // changes its own seed); 36: the current way.
  uint8_t version = 36;
  bool salt = true;
  bool headers = false;

  bool Enabled() const { return !password.empty(); }
};

// Rounds up to whole cipher blocks: encrypted data is stored padded.
inline uint64_t CipherPadded(uint64_t size) {
  return (size + 15) / 16 * 16;
}

class EntryCipher {
 public:
  explicit EntryCipher(const EncryptionOptions& options) : options_(options) {}

  // Marks the entry encrypted (flags, version, salt) and keys the cipher
  // for its data. False when the system gives no random salt.
  bool BeginEntry(EntrySpec& spec);
  // Encrypts `size` bytes in place after padding them with zeros to whole
  // blocks; the buffer has room for the padding. Returns the padded size.
  size_t EncryptPadded(uint8_t* data, size_t size);

 private:
  const EncryptionOptions& options_;
  AesCbcEncryptor aes_;
};

class HeaderCipher : public HeaderEncryptor {
 public:
  explicit HeaderCipher(const EncryptionOptions& options) : options_(options) {}
  // Draws the archive's header salt; false when the system gives none.
  bool Begin();
  void NextSalt(uint8_t salt[kSaltSize]) override;
  void EncryptUnits(const uint8_t salt[kSaltSize], uint8_t* data, size_t size) override;

 private:
  const EncryptionOptions& options_;
  uint8_t salt_[kSaltSize] = {};
};

}  // namespace zeq
