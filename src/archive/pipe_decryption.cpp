#include "archive/pipe_decryption.h"

#include "archive/block_format.h"
#include "archive/data_pipe.h"
#include "crypto/password_key.h"

namespace zeq {

namespace {

constexpr int32_t kFirstAesVersion = 29;

}  // namespace

void SetPipeDecryption(DataPipe& pipe, const FileEntry& entry, const char* password) {
  bool havePassword = password != nullptr && password[0] != '\0';
  const int32_t version = entry.needVersion;
  pipe.decryptVersion = havePassword && entry.Has(EntryFlag::Encrypted) ? version : 0;
  if (pipe.decryptVersion == 0) return;
  if (version < kFirstAesVersion) {
    // Nothing is derived; a zero key keeps the result the same every time
    // rather than depending on the entry before.
    static const uint8_t zero[16] = {};
    AesSetKey(pipe.decryptor, zero, kAesDecrypt, zero);
    return;
  }
  // The newest version hashes the password without changing it.
  KeyFromPassword(pipe.decryptor, entry.Has(EntryFlag::HasSalt) ? entry.salt : nullptr, password,
                  version >= kNewestVersion, false);
}

}  // namespace zeq
