/*
 * Encrypts data with AES-128 in CBC mode. SetKey expands the key into the shared decryptor
 * schedule and keeps the chaining block there. Encrypt uses the AES instructions when the
 * processor reports them and the portable rounds otherwise. Both paths read the same round keys
 * and update the same chain, so calls can switch between them and the chain still runs on.
 */
#include "zeqpack/lib/crypto/aes_encryptor.h"

#include <cstring>

#include "crypto/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEQ_HAVE_AESNI 1
#endif

namespace zeq {

namespace {

// Doubles x in GF(2^8). The carry out of the top bit is reduced by XORing in 0x1B, as in AES.
inline uint8_t Times2(uint8_t x) {
  return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

// Runs one AES-128 block in place. The state is stored column-major (s[4c+r]). Every round does
// SubBytes and ShiftRows into t, then MixColumns except in round 10, then adds that round's key.
void EncryptBlock(const uint8_t rk[11][16], const uint8_t* sbox, uint8_t* s) {
  for (int i = 0; i < 16; ++i) s[i] ^= rk[0][i];
  for (int round = 1; round <= 10; ++round) {
    uint8_t t[16];
    // SubBytes and ShiftRows: row r of column c comes from column c + r.
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) t[4 * c + r] = sbox[s[4 * ((c + r) & 3) + r]];
    }
    if (round != 10) {
      for (int c = 0; c < 4; ++c) {
        uint8_t* col = t + 4 * c;
        uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        uint8_t all = static_cast<uint8_t>(a0 ^ a1 ^ a2 ^ a3);
        // With all = a0^a1^a2^a3, this gives 2·a0 ^ 3·a1 ^ a2 ^ a3, the MixColumns row. The other
        // three lines rotate it.
        col[0] = static_cast<uint8_t>(a0 ^ all ^ Times2(static_cast<uint8_t>(a0 ^ a1)));
        col[1] = static_cast<uint8_t>(a1 ^ all ^ Times2(static_cast<uint8_t>(a1 ^ a2)));
        col[2] = static_cast<uint8_t>(a2 ^ all ^ Times2(static_cast<uint8_t>(a2 ^ a3)));
        col[3] = static_cast<uint8_t>(a3 ^ all ^ Times2(static_cast<uint8_t>(a3 ^ a0)));
      }
    }
    for (int i = 0; i < 16; ++i) s[i] = static_cast<uint8_t>(t[i] ^ rk[round][i]);
  }
}

#ifdef ZEQ_HAVE_AESNI
// The target attribute lets this function use AES intrinsics without building the whole file for
// them; EncryptFast calls it only after CpuHasAesNi. Each block is XORed with the previous
// ciphertext and key 0, then goes through nine aesenc rounds and aesenclast.
__attribute__((target("aes,sse4.1"))) void EncryptNi(const uint8_t rk[11][16], uint8_t* chain,
                                                     uint8_t* data, size_t blocks) {
  __m128i k[11];
  for (int r = 0; r < 11; ++r) k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rk[r]));
  __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chain));
  for (; blocks != 0; --blocks, data += 16) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    c = _mm_xor_si128(_mm_xor_si128(p, c), k[0]);
    for (int r = 1; r < 10; ++r) c = _mm_aesenc_si128(c, k[r]);
    c = _mm_aesenclast_si128(c, k[10]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data), c);
  }
  // Stores the last ciphertext so the next Encrypt call continues the chain.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chain), c);
}
#endif

}  // namespace

void AesCbcEncryptor::SetKey(const uint8_t key[16], const uint8_t iv[16]) {
  AesSetKey(schedule_, key, 0, iv);
}

void AesCbcEncryptor::EncryptPortable(uint8_t* data, size_t size) {
  const uint8_t* sbox = AesSbox();
  // Only whole blocks are encrypted: for size 20, bytes 16..19 stay as they are, as in EncryptNi
  // (20 / 16 = 1 block).
  for (size_t i = 0; i + 16 <= size; i += 16) {
    for (int j = 0; j < 16; ++j) data[i + j] ^= schedule_.chain[j];
    EncryptBlock(schedule_.roundKeys, sbox, data + i);
    std::memcpy(schedule_.chain, data + i, 16);
  }
}

bool AesCbcEncryptor::EncryptFast(uint8_t* data, size_t size) {
#ifdef ZEQ_HAVE_AESNI
  if (!CpuHasAesNi()) return false;
  EncryptNi(schedule_.roundKeys, schedule_.chain, data, size / 16);
  return true;
#else
  (void)data;
  (void)size;
  return false;
#endif
}

void AesCbcEncryptor::Encrypt(uint8_t* data, size_t size) {
  if (!EncryptFast(data, size)) EncryptPortable(data, size);
}

}  // namespace zeq
