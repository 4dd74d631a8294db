// Finding the opcode bytes of x86 calls (0xE8) and jumps (0xE9) sixteen bytes
// at a time, for the call/jump filters.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zeq {

// Bit k set when data[k] (k = 0..15) is 0xE8, or 0xE8/0xE9 with jumps;
// portable form on 64-bit words.
inline uint32_t CallByteMaskSwar(const uint8_t* data, bool withJumps) {
  // Setting bit 0 folds E8 onto E9; a byte equal to the target then turns to
  // zero, and the exact zero-byte test (no borrow between bytes) marks it in
  // bit 7 of its byte. The multiply gathers those eight bits into one byte.
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kGather = 0x0102040810204080ull;
  const uint64_t fold = withJumps ? 0x0101010101010101ull : 0;
  const uint64_t target = withJumps ? 0xE9E9E9E9E9E9E9E9ull : 0xE8E8E8E8E8E8E8E8ull;
  uint32_t mask = 0;
  for (int half = 0; half < 2; ++half) {
    uint64_t v;
    std::memcpy(&v, data + 8 * half, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    uint64_t x = (v | fold) ^ target;
    uint64_t zeros = ~(((x & kLow7) + kLow7) | x) & ~kLow7;
    mask |= uint32_t(((zeros >> 7) * kGather) >> 56) << (8 * half);
  }
  return mask;
}

#ifdef __SSE2__
inline uint32_t CallByteMaskSse2(const uint8_t* data, bool withJumps) {
  const __m128i fold = _mm_set1_epi8(withJumps ? 1 : 0);
  const __m128i target = _mm_set1_epi8(static_cast<char>(withJumps ? 0xE9 : 0xE8));
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, fold), target)));
}
#endif

// The fastest form this build has.
inline uint32_t CallByteMask(const uint8_t* data, bool withJumps) {
#ifdef __SSE2__
  return CallByteMaskSse2(data, withJumps);
#else
  return CallByteMaskSwar(data, withJumps);
#endif
}

// Bit k set when data[k] (k = 0..63) is 0xE8, or 0xE8/0xE9 with jumps.
inline uint64_t CallByteMask64(const uint8_t* data, bool withJumps) {
  uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) mask |= uint64_t{CallByteMask(data + 16 * k, withJumps)} << (16 * k);
  return mask;
}

// First position in [from, to) holding 0xE8, or 0xE8/0xE9 with jumps; `to`
// when there is none (also when from >= to). Up to 15 bytes past `to` are
// read.
inline uint32_t FindCallByte(const uint8_t* data, uint32_t from, uint32_t to, bool withJumps) {
  for (uint32_t q = from; q < to; q += 16) {
    uint32_t bits = CallByteMask(data + q, withJumps);
    if (to - q < 16) bits &= (1u << (to - q)) - 1;
    if (bits != 0) return q + uint32_t(__builtin_ctz(bits));
  }
  return to;
}

}  // namespace zeq
