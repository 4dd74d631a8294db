#include "archive/pipe_decryption.h"

#include "archive/data_pipe.h"
#include "crypto/password_key.h"

namespace zeq {

namespace {

constexpr int32_t kFirstAesVersion = 29;

}  // namespace

void SetPipeDecryption(DataPipe& pipe, int32_t version, const char* password, bool preserveInput,
                       const uint8_t* salt) {
  bool havePassword = password != nullptr && password[0] != '\0';
  pipe.decryptVersion = havePassword ? version : 0;
  if (pipe.decryptVersion == 0) return;
  if (version < kFirstAesVersion) {
    // Nothing is derived; a zero key keeps the result the same every time
    // rather than depending on the entry before.
    static const uint8_t zero[16] = {};
    AesSetKey(pipe.decryptor, zero, kAesDecrypt, zero);
    return;
  }
  KeyFromPassword(pipe.decryptor, salt, password, preserveInput, false);
}

}  // namespace zeq
