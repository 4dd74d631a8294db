// SHA-1 compression with the SHA extensions: four rounds per instruction,
// the message schedule computed alongside.
#include "crypto/cpu_features.h"
#include "crypto/sha1.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <utility>

#define ZEQ_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))

namespace zeq {

namespace {

struct ShaLanes {
  __m128i abcd, e0, e1, m[4];
};

// Rounds 4g .. 4g+3; the schedule words m[g % 4] feed them, and the words
// of later groups are prepared while they run.
template <int G>
ZEQ_SHA_TARGET inline void RoundGroup(ShaLanes& s) {
  constexpr int f = G / 5;
  __m128i& cur = s.m[G % 4];
  if constexpr (G == 0) {
    s.e0 = _mm_add_epi32(s.e0, cur);
    s.e1 = s.abcd;
    s.abcd = _mm_sha1rnds4_epu32(s.abcd, s.e0, 0);
    return;
  } else {
    if constexpr (G % 2 == 0) {
      s.e0 = _mm_sha1nexte_epu32(s.e0, cur);
      s.e1 = s.abcd;
    } else {
      s.e1 = _mm_sha1nexte_epu32(s.e1, cur);
      s.e0 = s.abcd;
    }
    if constexpr (G >= 3 && G <= 18) s.m[(G + 1) % 4] = _mm_sha1msg2_epu32(s.m[(G + 1) % 4], cur);
    s.abcd = _mm_sha1rnds4_epu32(s.abcd, G % 2 == 0 ? s.e0 : s.e1, f);
    if constexpr (G >= 1 && G <= 16) s.m[(G + 3) % 4] = _mm_sha1msg1_epu32(s.m[(G + 3) % 4], cur);
    if constexpr (G >= 2 && G <= 17) s.m[(G + 2) % 4] = _mm_xor_si128(s.m[(G + 2) % 4], cur);
  }
}

template <int... G>
ZEQ_SHA_TARGET inline void AllGroups(ShaLanes& s, const uint8_t* data, __m128i mask,
                                     std::integer_sequence<int, G...>) {
  // The message words are loaded just before the group that first uses them.
  (((G < 4 ? (s.m[G] = _mm_shuffle_epi8(
                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * (G & 3))), mask))
           : s.m[0]),
    RoundGroup<G>(s)),
   ...);
}

ZEQ_SHA_TARGET void CompressNi(uint32_t state[5], const uint8_t* data, size_t blocks) {
  const __m128i mask = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  ShaLanes s;
  s.abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  s.e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  for (; blocks != 0; --blocks, data += 64) {
    __m128i abcdSave = s.abcd, e0Save = s.e0;
    AllGroups(s, data, mask, std::make_integer_sequence<int, 20>{});
    s.e0 = _mm_sha1nexte_epu32(s.e0, e0Save);
    s.abcd = _mm_add_epi32(s.abcd, abcdSave);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(s.abcd, 0x1B));
  state[4] = static_cast<uint32_t>(_mm_extract_epi32(s.e0, 3));
}

}  // namespace

Sha1CompressFn Sha1CompressFast() {
  return CpuHasShaNi() ? CompressNi : nullptr;
}

}  // namespace zeq

#else

namespace zeq {

Sha1CompressFn Sha1CompressFast() {
  return nullptr;
}

}  // namespace zeq

#endif
