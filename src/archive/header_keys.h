// Keys for encrypted headers from a password: the options' password, asked
// for once through the prompt when it is empty. Each header's salt gives
// its own key; the four-entry key cache keeps repeated salts cheap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/header_cipher.h"
#include "archive/password_prompt.h"
#include "crypto/aes.h"

namespace zeq {

class HeaderPasswordKeys : public HeaderKeySource, public HeaderDecryptor {
 public:
  // `password` is the options' buffer of `capacity` bytes; the prompt's
  // answer is kept there for the rest of the command.
  HeaderPasswordKeys(char* password, size_t capacity, PasswordPrompt* prompt)
      : password_(password), capacity_(capacity), prompt_(prompt) {}
  ~HeaderPasswordKeys();
  HeaderPasswordKeys(const HeaderPasswordKeys&) = delete;
  HeaderPasswordKeys& operator=(const HeaderPasswordKeys&) = delete;

  HeaderDecryptor* KeyForHeader(const char* archiveName, const uint8_t salt[8],
                                bool preserveInput) override;
  void DecryptUnits(uint8_t* data, size_t size) override;

 private:
  char* password_;
  size_t capacity_;
  PasswordPrompt* prompt_;
  AesDecryptor aes_;
};

}  // namespace zeq
