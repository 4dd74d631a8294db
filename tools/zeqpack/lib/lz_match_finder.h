// Hash-chain match finder over a sliding history of up to the LZ window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

  LzMatchFinder(uint32_t hashBits, uint32_t maxChain, uint32_t niceLength);

  // Forgets the history.
  void Reset();
  // Appends input (at most 4 MiB per call); older history may slide out,
  // moving every position down. Returns how far positions moved.
  uint32_t Append(const uint8_t* data, size_t size);

  const uint8_t* Data() const { return buffer_.data(); }
  uint32_t Size() const { return size_; }

  // Adds position `pos` to the chains (needs 4 bytes from pos).
  void Insert(uint32_t pos) {
    uint32_t h = Hash(pos);
    prev_[pos & kChainMask] = head_[h];
    head_[h] = pos + 1;
  }
  // Inserts positions up to `end`, continuing after the last inserted one.
  void InsertUpTo(uint32_t end) {
    if (end + 4 > size_) end = size_ >= 4 ? size_ - 3 : 0;
    for (; inserted_ < end; ++inserted_) Insert(inserted_);
  }

  // Longest match at `pos` (already inserted or not) not longer than
  // `maxLength`, found among the chain's candidates; 0 when none of at least
  // the length its distance needs. Shorter distances win ties.
  uint32_t FindMatch(uint32_t pos, uint32_t maxLength, uint32_t* distance) const;

  // Matches at `pos` of increasing length (each the nearest of its length
  // among the candidates seen); returns their number, at most kMaxMatches.
  uint32_t FindMatches(uint32_t pos, uint32_t maxLength, LzMatch* out) const;

  // Length of the match of `pos` against `pos - distance`, up to maxLength.
  uint32_t MatchLength(uint32_t pos, uint32_t distance, uint32_t maxLength) const;

  uint32_t maxChain;
  uint32_t niceLength;
  // Once a match this long is found, only a quarter of the remaining chain
  // is searched.
  uint32_t goodLength = 32;

 private:
  static constexpr uint32_t kChainSize = 1u << 22;
  static constexpr uint32_t kChainMask = kChainSize - 1;

  uint32_t Hash(uint32_t pos) const {
    uint32_t v;
    __builtin_memcpy(&v, buffer_.data() + pos, 4);
    return (v * 2654435761u) >> (32 - hashBits_);
  }

  uint32_t hashBits_;
  std::vector<uint8_t> buffer_;
  uint32_t size_ = 0;
  uint32_t inserted_ = 0;
  std::vector<uint32_t> head_;  // position + 1, 0 = empty
  std::vector<uint32_t> prev_;
};

}  // namespace zeq
