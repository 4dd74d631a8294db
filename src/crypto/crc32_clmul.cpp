#include "crypto/crc32_clmul.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Only these functions use the instructions; they run only after the
// processor was asked whether it has them.
#define ZEQ_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

namespace zeq {

namespace {

// Folding constants of the reflected polynomial 0xEDB88320: x^(4*128+32),
// x^(4*128-32), x^(128+32), x^(128-32) and x^64 modulo P, then P and the
// Barrett constant floor(x^64 / P), all bit-reflected.
alignas(16) const uint64_t kFold4[2] = {0x0154442bd4ull, 0x01c6e41596ull};
alignas(16) const uint64_t kFold1[2] = {0x01751997d0ull, 0x00ccaa009eull};
alignas(16) const uint64_t kFold64[2] = {0x0163cd6124ull, 0};
alignas(16) const uint64_t kBarrett[2] = {0x01db710641ull, 0x01f7011641ull};

}  // namespace

bool HaveClmulCrc() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  }();
  return have;
}

ZEQ_CLMUL_TARGET inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// acc * x^(128) folded onto the next 128 bits, with k = {x^(128+32), x^(128-32)}.
ZEQ_CLMUL_TARGET inline __m128i Fold(__m128i acc, __m128i k, __m128i next) {
  __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
  __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

ZEQ_CLMUL_TARGET uint32_t UpdateCrc32Clmul(uint32_t crc, const uint8_t* data, size_t size) {
  __m128i x1 = Load(data), x2 = Load(data + 16), x3 = Load(data + 32), x4 = Load(data + 48);
  x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
  data += 64;
  size -= 64;

  // Four lanes of 128 bits folded forward 512 bits at a time.
  while (size >= 64) {
    __m128i a = _mm_clmulepi64_si128(x1, k, 0x00), b = _mm_clmulepi64_si128(x2, k, 0x00);
    __m128i c = _mm_clmulepi64_si128(x3, k, 0x00), d = _mm_clmulepi64_si128(x4, k, 0x00);
    x1 = _mm_clmulepi64_si128(x1, k, 0x11);
    x2 = _mm_clmulepi64_si128(x2, k, 0x11);
    x3 = _mm_clmulepi64_si128(x3, k, 0x11);
    x4 = _mm_clmulepi64_si128(x4, k, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, a), Load(data));
    x2 = _mm_xor_si128(_mm_xor_si128(x2, b), Load(data + 16));
    x3 = _mm_xor_si128(_mm_xor_si128(x3, c), Load(data + 32));
    x4 = _mm_xor_si128(_mm_xor_si128(x4, d), Load(data + 48));
    data += 64;
    size -= 64;
  }

  // The four lanes into one, then the remaining 16-byte blocks.
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
  x1 = Fold(x1, k, x2);
  x1 = Fold(x1, k, x3);
  x1 = Fold(x1, k, x4);
  while (size >= 16) {
    x1 = Fold(x1, k, Load(data));
    data += 16;
    size -= 16;
  }

  // 128 bits to 64, then Barrett reduction to 32.
  __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
  x2 = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, mask32);
  x1 = _mm_clmulepi64_si128(x1, k, 0x00);
  x1 = _mm_xor_si128(x1, x2);

  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
  x2 = _mm_and_si128(x1, mask32);
  x2 = _mm_clmulepi64_si128(x2, k, 0x10);
  x2 = _mm_and_si128(x2, mask32);
  x2 = _mm_clmulepi64_si128(x2, k, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

}  // namespace zeq

#else

namespace zeq {
bool HaveClmulCrc() {
  return false;
}
uint32_t UpdateCrc32Clmul(uint32_t crc, const uint8_t*, size_t) {
  return crc;
}
}  // namespace zeq

#endif
