// AES-128 decryption (FIPS-197) in cipher block chaining mode. The module
// only decrypts; the round keys are kept in the equivalent inverse cipher's
// form, which is also the form the AES instructions take.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

inline constexpr int kAesDecrypt = 1;
inline constexpr size_t kAesBlock = 16;

struct AesDecryptor {
  int32_t mode = 0;
  alignas(16) uint8_t chain[16] = {};
  // Round keys as bytes in cipher order; with mode 1, keys 1..9 have had
  // InvMixColumns applied.
  alignas(16) uint8_t roundKeys[11][16] = {};
  uint8_t derivedKey[16] = {};
  uint8_t derivedIv[16] = {};
};

// Builds the process-wide tables once (the first S-box entry is still 0).
void AesBuildTables();
// The forward S-box, for the archiver's encryption.
const uint8_t* AesSbox();

// Mode 1 prepares for decryption; any other mode keeps the plain schedule.
void AesSetKey(AesDecryptor& aes, const uint8_t key[16], int32_t mode, const uint8_t iv[16]);
// Decrypts floor(length / 16) blocks; returns the bytes processed (0 when
// there is no input or the length is not positive). `in` may equal `out`.
int64_t AesDecryptCbc(AesDecryptor& aes, const uint8_t* in, int64_t length, uint8_t* out);
inline void AesDecryptInPlace(AesDecryptor& aes, uint8_t* buffer, int64_t length) {
  AesDecryptCbc(aes, buffer, length, buffer);
}

// The two forms of the block loop, for tests and benchmarks; the public call
// takes the instructions where the processor has them.
using AesCbcFn = void (*)(AesDecryptor& aes, const uint8_t* in, size_t blocks, uint8_t* out);
void AesDecryptBlocksPortable(AesDecryptor& aes, const uint8_t* in, size_t blocks, uint8_t* out);
// Null when the processor lacks AES-NI.
AesCbcFn AesDecryptBlocksFast();

}  // namespace zeq
