// Match finder over a sliding history of up to the LZ window. Each hash of
// the next four and of the next eight bytes owns a row of its most recent
// positions: the candidates of a row are known at once, so their memory loads
// overlap instead of following a chain one by one, and the eight-byte rows
// keep long matches in reach that common four-byte strings would push out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zeqpack/lib/table_memory.h"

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
    for (; inserted_ < end; ++inserted_) Insert(inserted_);
  }

  // Distance back, at most kNearPairReach, to the last inserted position
  // whose next two bytes equal those at `pos` (pos not inserted yet); 0 when
  // none is known.
  uint32_t NearPair(uint32_t pos) const {
    uint32_t d = NearDistance(pos, near2_[PairHash(pos)]);
    if (d > kNearPairReach) return 0;
    const uint8_t* at = buffer_ + pos;
    const uint8_t* back = at - d;
    return d != 0 && at[0] == back[0] && at[1] == back[1] ? d : 0;
  }
  // The same, at any distance, for the last position whose next three bytes
  // hash like those at `pos` (they may differ).
  uint32_t NearTriple(uint32_t pos) const { return NearDistance(pos, near3_[TripleHash(pos)]); }

  // Matches at `pos` of increasing length, each the nearest of its length
  // among the candidates; returns their number, at most kMaxMatches. The
  // search stops at a match of `niceLength`.
  uint32_t FindMatches(uint32_t pos, uint32_t maxLength, LzMatch* out) const;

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

  uint32_t niceLength;

 private:
  // Rows are prefetched this many positions before their insertion.
  static constexpr uint32_t kRowAhead = 24;

  void Insert(uint32_t pos) {
    const uint32_t stamp = base_ + pos + 1;
    near2_[PairHash(pos)] = static_cast<uint16_t>(pos);
    near3_[TripleHash(pos)] = static_cast<uint16_t>(pos);
    if (pos + kRowAhead < size_) {
      __builtin_prefetch(&rows4_[Hash4(pos + kRowAhead) * ways4_], 1);
      __builtin_prefetch(&rows8_[Hash8(pos + kRowAhead) * ways8_], 1);
    }
    Shift(&rows4_[Hash4(pos) * ways4_], ways4_, stamp);
    Shift(&rows8_[Hash8(pos) * ways8_], ways8_, stamp);
  }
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
  uint32_t Pair(uint32_t pos) const { return buffer_[pos] | uint32_t{buffer_[pos + 1]} << 8; }
  uint32_t PairHash(uint32_t pos) const { return (Pair(pos) * 2654435761u) >> (32 - kNearBits); }
  uint32_t TripleHash(uint32_t pos) const {
    uint32_t v = Pair(pos) | uint32_t{buffer_[pos + 2]} << 16;
    return (v * 506832829u) >> (32 - kNearBits);
  }
  uint32_t Hash4(uint32_t pos) const {
    uint32_t v;
    __builtin_memcpy(&v, buffer_ + pos, 4);
    return (v * 2654435761u) >> (32 - rowBits_);
  }
  uint32_t Hash8(uint32_t pos) const {
    uint64_t v;
    __builtin_memcpy(&v, buffer_ + pos, 8);
    return static_cast<uint32_t>((v * 0x9E3779B97F4A7C15ull) >> (64 - rowBits8_));
  }
  // Puts `value` in front of a row, dropping its oldest entry (fixed sizes,
  // so that the moves are inlined; one by one, as copying the row through a
  // buffer would load from two overlapping stores).
  template <uint32_t kWays>
  static void ShiftBy(uint32_t* row, uint32_t value) {
    for (uint32_t k = kWays - 1; k > 0; --k) row[k] = row[k - 1];
    row[0] = value;
  }
  static void Shift(uint32_t* row, uint32_t ways, uint32_t value) {
    switch (ways) {
      case 4:
        return ShiftBy<4>(row, value);
      case 8:
        return ShiftBy<8>(row, value);
      case 16:
        return ShiftBy<16>(row, value);
      default:
        return ShiftBy<32>(row, value);
    }
  }

  uint32_t rowBits_;
  uint32_t rowBits8_;
  uint32_t ways4_;
  uint32_t ways8_;
  TableMemory bufferMemory_;
  uint8_t* buffer_;
  uint32_t size_ = 0;
  uint32_t inserted_ = 0;
  // Tables hold stamps, base_ + position + 1 (0 is empty). Sliding the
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
