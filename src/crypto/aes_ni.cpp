// CBC decryption with the AES instructions. Unlike encryption, CBC
// decryption of one block does not wait for the one before it, so eight
// blocks go through the rounds together and the instruction latency is hidden.
#include "crypto/aes.h"
#include "crypto/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define ZEQ_AES_TARGET __attribute__((target("aes,sse4.1")))

namespace zeq {

namespace {

constexpr size_t kLanes = 8;

ZEQ_AES_TARGET inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

ZEQ_AES_TARGET inline void Store(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

ZEQ_AES_TARGET void DecryptBlocksNi(AesDecryptor& aes, const uint8_t* in, size_t blocks,
                                    uint8_t* out) {
  __m128i rk[11];
  for (int r = 0; r < 11; ++r) rk[r] = Load(aes.roundKeys[r]);
  __m128i chain = Load(aes.chain);
  for (; blocks >= kLanes; blocks -= kLanes, in += 16 * kLanes, out += 16 * kLanes) {
    __m128i c[kLanes], s[kLanes];
    for (size_t i = 0; i < kLanes; ++i) {
      c[i] = Load(in + 16 * i);
      s[i] = _mm_xor_si128(c[i], rk[10]);
    }
    for (int r = 9; r >= 1; --r) {
      for (size_t i = 0; i < kLanes; ++i) s[i] = _mm_aesdec_si128(s[i], rk[r]);
    }
    for (size_t i = 0; i < kLanes; ++i) s[i] = _mm_aesdeclast_si128(s[i], rk[0]);
    // Every ciphertext block was loaded before the first output is stored.
    Store(out, _mm_xor_si128(s[0], chain));
    for (size_t i = 1; i < kLanes; ++i) Store(out + 16 * i, _mm_xor_si128(s[i], c[i - 1]));
    chain = c[kLanes - 1];
  }
  for (; blocks != 0; --blocks, in += 16, out += 16) {
    __m128i c = Load(in);
    __m128i s = _mm_xor_si128(c, rk[10]);
    for (int r = 9; r >= 1; --r) s = _mm_aesdec_si128(s, rk[r]);
    s = _mm_aesdeclast_si128(s, rk[0]);
    Store(out, _mm_xor_si128(s, chain));
    chain = c;
  }
  Store(aes.chain, chain);
}

}  // namespace

AesCbcFn AesDecryptBlocksFast() {
  return CpuHasAesNi() ? DecryptBlocksNi : nullptr;
}

}  // namespace zeq

#else

namespace zeq {

AesCbcFn AesDecryptBlocksFast() {
  return nullptr;
}

}  // namespace zeq

#endif
