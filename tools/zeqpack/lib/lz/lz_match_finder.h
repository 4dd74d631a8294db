// Match finder over a sliding history of up to the LZ window. Each hash of
// the next four and of the next eight bytes owns a row of its most recent
// positions: the candidates of a row are known at once, so their memory loads
// overlap instead of following a chain one by one, and the eight-byte rows
// keep long matches in reach that common four-byte strings would push out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "zeqpack/lib/lz/table_memory.h"

namespace zeq {

struct LzMatch {
  uint32_t length;
  uint32_t distance;
};

class LzMatchFinder {
 public:
  // Farthest distance searched; a little short of the window, so that a
  // match never reaches a byte the decoder has overwritten.
  static constexpr uint32_t kMaxDistance = 4194304 - 512;
  static constexpr uint32_t kMaxMatch = 257;
  static constexpr uint32_t kMaxMatches = 64;
  // Most positions a row keeps.
  static constexpr uint32_t kMaxWays = 32;
  // Farthest distance of a two-byte copy.
  static constexpr uint32_t kNearPairReach = 256;

  // 2^rowBits rows for the four-byte hash, each keeping and searching
  // `ways4` positions, and 2^rowBits8 (0: as many) rows of `ways8` for the
  // eight-byte hash (4, 8, 16 or 32 ways).
  LzMatchFinder(uint32_t rowBits, uint32_t ways4, uint32_t ways8, uint32_t niceLength,
                uint32_t rowBits8 = 0);

  // Forgets the history.
  void Reset();
  // Appends input (at most 4 MiB per call); older history may slide out,
  // moving every position down. Returns how far positions moved.
  uint32_t Append(const uint8_t* data, size_t size);

  const uint8_t* Data() const { return buffer_; }
  uint32_t Size() const { return size_; }

  // Inserts positions up to `end` (exclusive), continuing after the last
  // inserted one.
  void InsertUpTo(uint32_t end) {
    if (end + 4 > size_) end = size_ >= 4 ? size_ - 3 : 0;
    if (inserted_ < end) (this->*insertRange_)(end);
  }

  // Distance back, at most kNearPairReach, to the last inserted position
  // whose next two bytes equal those at `pos` (pos not inserted yet); 0 when
  // none is known.
  uint32_t NearPair(uint32_t pos) const {
    uint32_t d = NearDistance(pos, near2_[PairHash(Load32(pos))]);
    if (d > kNearPairReach) return 0;
    const uint8_t* at = buffer_ + pos;
    const uint8_t* back = at - d;
    return d != 0 && at[0] == back[0] && at[1] == back[1] ? d : 0;
  }
  // The same, at any distance, for the last position whose next three bytes
  // hash like those at `pos` (they may differ).
  uint32_t NearTriple(uint32_t pos) const {
    return NearDistance(pos, near3_[TripleHash(Load32(pos))]);
  }

  // Matches at `pos` of increasing length, each the nearest of its length
  // among the candidates; returns their number, at most kMaxMatches. The
  // search stops at a match of `niceLength`.
  uint32_t FindMatches(uint32_t pos, uint32_t maxLength, LzMatch* out) const;

  // Starts loading the bytes of the candidates that FindMatches(`pos`) will
  // measure: their rows are in cache by now, their bytes, spread over the
  // window, rarely are. Called some positions ahead of the search.
  void PrefetchCandidates(uint32_t pos) const {
    if (pos + 8 > size_) return;
    const uint32_t* a = &rows4_[Hash4(Load32(pos)) * ways4_];
    const uint32_t* b = &rows8_[Hash8(Load64(pos)) * ways8_];
    const uint8_t* base = buffer_ - base_ - 1;
    const uint32_t lowest = (base_ + 1) << kTagBits;
    for (uint32_t k = 0; k < ways4_ && a[k] >= lowest; ++k) {
      __builtin_prefetch(base + (a[k] >> kTagBits));
    }
    for (uint32_t k = 0; k < ways8_ && b[k] >= lowest; ++k) {
      __builtin_prefetch(base + (b[k] >> kTagBits));
    }
  }

  // Length of the match of `pos` against `pos - distance`, up to maxLength.
  uint32_t MatchLength(uint32_t pos, uint32_t distance, uint32_t maxLength) const {
    const uint8_t* a = buffer_ + pos;
    const uint8_t* b = a - distance;
    uint32_t n = 0;
    while (n + 8 <= maxLength) {
      uint64_t x, y;
      __builtin_memcpy(&x, a + n, 8);
      __builtin_memcpy(&y, b + n, 8);
      if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
      n += 8;
    }
    while (n < maxLength && a[n] == b[n]) ++n;
    return n;
  }

  // Bit k set for each entry k of a row of `ways` (a multiple of 4, the row
  // on 16 bytes) with lowest <= entry < below and the low kTagBits `tag`.
  static uint32_t RowMatches(const uint32_t* row, uint32_t ways, uint32_t lowest, uint32_t below,
                             uint32_t tag);

  uint32_t niceLength;

 private:
  // Rows are prefetched this many positions before their insertion.
  static constexpr uint32_t kRowAhead = 24;
  static constexpr uint32_t kTagBits = 5;
  static constexpr uint32_t kTagMask = (1u << kTagBits) - 1;

  // Inserts the positions from inserted_ up to `end`, for rows of fixed
  // sizes (chosen once, so that the row moves are inlined).
  template <uint32_t kWays4, uint32_t kWays8>
  void InsertRange(uint32_t end) {
    // Members in locals: the row stores could otherwise alias them.
    const uint8_t* const buffer = buffer_;
    uint32_t* const rows4 = rows4_.data;
    uint32_t* const rows8 = rows8_.data;
    uint16_t* const near2 = near2_.data();
    uint16_t* const near3 = near3_.data();
    const uint32_t shift4 = 32 - rowBits_;
    const uint32_t shift8 = 64 - rowBits8_;
    const uint32_t stampBase = base_ + 1;
    const uint32_t aheadEnd = size_ > kRowAhead ? size_ - kRowAhead : 0;
    auto load64 = [buffer](uint32_t pos) {
      uint64_t v;
      __builtin_memcpy(&v, buffer + pos, 8);
      return v;
    };
    auto row4 = [&](uint32_t v) { return rows4 + RowOf4(v, shift4) * kWays4; };
    auto row8 = [&](uint64_t v8) { return rows8 + RowOf8(v8, shift8) * kWays8; };
    for (uint32_t pos = inserted_; pos < end; ++pos) {
      const uint64_t v8 = load64(pos);
      const uint32_t v = static_cast<uint32_t>(v8);
      near2[PairHash(v)] = static_cast<uint16_t>(pos);
      near3[TripleHash(v)] = static_cast<uint16_t>(pos);
      if (pos < aheadEnd) {
        const uint64_t ahead = load64(pos + kRowAhead);
        __builtin_prefetch(row4(static_cast<uint32_t>(ahead)), 1);
        __builtin_prefetch(row8(ahead), 1);
      }
      const uint32_t stamp = (stampBase + pos) << kTagBits;
      ShiftBy<kWays4>(row4(v), stamp | TagOf4(v, shift4));
      ShiftBy<kWays8>(row8(v8), stamp | TagOf8(v8, shift8));
    }
    inserted_ = end;
  }
  using InsertRangeFn = void (LzMatchFinder::*)(uint32_t);
  static InsertRangeFn InsertRangeFor(uint32_t ways4, uint32_t ways8);

  // The near tables are small enough to stay in the first-level cache: they
  // hold the low 16 bits of positions (sliding moves positions by whole
  // windows, which keeps those bits), and their hashes collide. A distance
  // read from them is only a guess, checked against the bytes; one that
  // reaches before the start of the history is none.
  static constexpr uint32_t kNearBits = 12;
  uint32_t NearDistance(uint32_t pos, uint16_t low) const {
    uint32_t d = (pos - low) & 0xFFFF;
    return d <= pos ? d : 0;
  }
  // The first four or eight bytes at a position as one word, and the hashes
  // taken from such words (`v`, `v8`).
  uint32_t Load32(uint32_t pos) const {
    uint32_t v;
    __builtin_memcpy(&v, buffer_ + pos, 4);
    return v;
  }
  uint64_t Load64(uint32_t pos) const {
    uint64_t v;
    __builtin_memcpy(&v, buffer_ + pos, 8);
    return v;
  }
  static uint32_t PairHash(uint32_t v) { return ((v & 0xFFFF) * 2654435761u) >> (32 - kNearBits); }
  static uint32_t TripleHash(uint32_t v) {
    return ((v & 0xFFFFFF) * 506832829u) >> (32 - kNearBits);
  }
  // Rows of the four- and eight-byte hashes, the top bits of a product:
  // `shift` is the word's width less the row bits.
  static uint32_t RowOf4(uint32_t v, uint32_t shift) { return (v * 2654435761u) >> shift; }
  static uint32_t RowOf8(uint64_t v8, uint32_t shift) {
    return static_cast<uint32_t>((v8 * 0x9E3779B97F4A7C15ull) >> shift);
  }
  // A few more bits of the same products: row entries carry them, so that
  // most entries of other strings that share the row are passed over
  // without loading their bytes from far back in the history.
  static uint32_t TagOf4(uint32_t v, uint32_t shift) {
    return ((v * 2654435761u) >> (shift - kTagBits)) & kTagMask;
  }
  static uint32_t TagOf8(uint64_t v8, uint32_t shift) {
    return static_cast<uint32_t>((v8 * 0x9E3779B97F4A7C15ull) >> (shift - kTagBits)) & kTagMask;
  }
  uint32_t Hash4(uint32_t v) const { return RowOf4(v, 32 - rowBits_); }
  uint32_t Hash8(uint64_t v8) const { return RowOf8(v8, 64 - rowBits8_); }
  // Puts `value` in front of a row, dropping its oldest entry. The row moves
  // as whole vectors held in registers (rows start on 16 bytes), each taking
  // the last entry of the one before: copying through memory would load from
  // overlapping stores, and entry by entry costs twice the instructions.
  template <uint32_t kWays>
  static void ShiftBy(uint32_t* row, uint32_t value) {
#ifdef __SSE2__
    __m128i* at = reinterpret_cast<__m128i*>(row);
    __m128i carry = _mm_cvtsi32_si128(static_cast<int>(value));
    for (uint32_t k = 0; k < kWays / 4; ++k) {
      __m128i v = _mm_load_si128(at + k);
      _mm_store_si128(at + k, _mm_or_si128(_mm_slli_si128(v, 4), carry));
      carry = _mm_srli_si128(v, 12);
    }
#else
    for (uint32_t k = kWays - 1; k > 0; --k) row[k] = row[k - 1];
    row[0] = value;
#endif
  }
  uint32_t rowBits_;
  uint32_t rowBits8_;
  uint32_t ways4_;
  uint32_t ways8_;
  InsertRangeFn insertRange_;
  TableMemory bufferMemory_;
  uint8_t* buffer_;
  uint32_t size_ = 0;
  uint32_t inserted_ = 0;
  // Row entries hold stamps, base_ + position + 1 (0 is empty), above a tag
  // of kTagBits; entries compare as their stamps do. Sliding the
  // history or forgetting it moves base_ instead of rewriting the tables:
  // older stamps then lie out of reach.
  uint32_t base_ = 0;
  // Rows are newest first and start on a cache line.
  struct Rows {
    TableMemory memory;
    uint32_t* data = nullptr;
    size_t size = 0;

    void Allocate(size_t n);
    void Clear();
    uint32_t& operator[](size_t i) { return data[i]; }
    const uint32_t& operator[](size_t i) const { return data[i]; }
  };
  Rows rows4_;
  Rows rows8_;
  std::vector<uint16_t> near2_;  // last position of each hashed byte pair
  std::vector<uint16_t> near3_;  // and of each hashed byte triple

  // Takes `by` off every stamp (those that fall below become empty).
  void Rebase(uint32_t by);
};

}  // namespace zeq
