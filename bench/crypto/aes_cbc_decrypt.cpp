// Decrypts AES-128-CBC from standard input to standard output with the
// module's decryptor, the counterpart of
// "openssl enc -d -aes-128-cbc -nopad -K KEY -iv IV" for whole-process
// comparisons. Usage: aes_cbc_decrypt KEYHEX IVHEX [--portable]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "crypto/aes.h"

namespace {

// Accepts only a string of exactly 32 characters and reads it two characters at a time into the 16
// bytes; if sscanf cannot read any one pair, the whole parse fails and main prints its usage line.
bool ParseHex(const char* text, uint8_t out[16]) {
  if (std::strlen(text) != 32) return false;
  for (int i = 0; i < 16; ++i) {
    unsigned v;
    if (std::sscanf(text + 2 * i, "%2x", &v) != 1) return false;
    out[i] = static_cast<uint8_t>(v);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint8_t key[16], iv[16];
  if (argc < 3 || !ParseHex(argv[1], key) || !ParseHex(argv[2], iv)) {
    std::fprintf(stderr, "usage: aes_cbc_decrypt KEYHEX IVHEX [--portable]\n");
    return 2;
  }
  // The portable block routine is chosen only when the third argument is exactly "--portable"; any
  // other extra argument is ignored.
  bool portable = argc > 3 && std::strcmp(argv[3], "--portable") == 0;
  zeq::AesDecryptor aes;
  zeq::AesSetKey(aes, key, zeq::kAesDecrypt, iv);
  std::vector<uint8_t> buffer(1 << 20);
  size_t have = 0;
  for (;;) {
    ssize_t n = read(0, buffer.data() + have, buffer.size() - have);
    if (n < 0) return 1;
    have += static_cast<size_t>(n);
    // Input is rounded down to whole 16-byte blocks, so 100 bytes on hand give 96, and the 4 left
    // over wait for more input.
    size_t whole = have / 16 * 16;
    // Decryption runs only when the buffer is full or read has reported end of input; the buffer
    // holds 1 << 20 bytes, a multiple of 16, so a full buffer is all whole blocks.
    if (whole != 0 && (n == 0 || have == buffer.size())) {
      if (portable) {
        zeq::AesDecryptBlocksPortable(aes, buffer.data(), whole / 16, buffer.data());
      } else {
        zeq::AesDecryptInPlace(aes, buffer.data(), static_cast<int64_t>(whole));
      }
      for (size_t done = 0; done < whole;) {
        ssize_t w = write(1, buffer.data() + done, whole - done);
        if (w <= 0) return 1;
        done += static_cast<size_t>(w);
      }
      // Moves the partial block to the front for the next read; a partial block still left at end
      // of input is never written.
      std::memmove(buffer.data(), buffer.data() + whole, have - whole);
      have -= whole;
    }
    if (n == 0) break;
  }
  return 0;
}
