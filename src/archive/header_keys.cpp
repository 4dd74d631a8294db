/*
 * Acts as key source and decryptor at once. KeyForHeader asks through the prompt only while the
 * password buffer is empty, rekeys aes_ from each header's salt and returns itself, so each
 * returned decryptor is valid only until the next call.
 */
#include "archive/header_keys.h"

#include "crypto/password_key.h"

namespace zeq {

HeaderPasswordKeys::~HeaderPasswordKeys() {
  WipeSecret(&aes_, sizeof aes_);
}

HeaderDecryptor* HeaderPasswordKeys::KeyForHeader(const char* archiveName, const uint8_t salt[8],
                                                  bool preserveInput) {
  if (password_[0] == '\0') {
    if (prompt_ == nullptr || !prompt_->AskPassword(archiveName, password_, capacity_)) {
      password_[0] = '\0';
      return nullptr;
    }
  }
  KeyFromPassword(aes_, salt, password_, preserveInput, false);
  return this;
}

void HeaderPasswordKeys::DecryptUnits(uint8_t* data, size_t size) {
  AesDecryptInPlace(aes_, data, static_cast<int64_t>(size));
}

}  // namespace zeq
