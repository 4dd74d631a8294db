#include "zeqpack/lib/lz/lz_match_finder.h"

#include <algorithm>
#include <cstring>

#include "zeqpack/lib/lz/lz_tokens.h"

namespace zeq {

namespace {

constexpr uint32_t kWindow = 4194304;
// History between one and two windows is kept; new input goes after it.
constexpr uint32_t kCapacity = 4 * kWindow;
// Zeros after the input, so that hashing and measuring near the end may read
// a few bytes past it.
constexpr uint32_t kSlack = 16;
// Stamps are rebased before they could pass this: the highest stamp of the
// buffer must still fit beside the tag.
constexpr uint32_t kStampLimit = 96u << 20;
static_assert(kStampLimit + kCapacity + kSlack < (1u << 27));

// The supported row size nearest above `ways`.
uint32_t RowWays(uint32_t ways) {
  uint32_t w = 4;
  while (w < ways && w < LzMatchFinder::kMaxWays) w *= 2;
  return w;
}

}  // namespace

uint32_t LzMatchFinder::RowMatches(const uint32_t* row, uint32_t ways, uint32_t lowest,
                                   uint32_t below, uint32_t tag) {
  uint32_t mask = 0;
#ifdef __SSE2__
  // Four entries at a time: the eight-byte rows are long, and entry by entry
  // the tests cost more than the loads they spare. Unsigned order through
  // signed compares with the top bit flipped.
  const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
  const __m128i low = _mm_set1_epi32(static_cast<int>((lowest - 1) ^ 0x80000000u));
  const __m128i high = _mm_set1_epi32(static_cast<int>(below ^ 0x80000000u));
  const __m128i tagMask = _mm_set1_epi32(static_cast<int>(kTagMask));
  const __m128i tags = _mm_set1_epi32(static_cast<int>(tag));
  const __m128i* at = reinterpret_cast<const __m128i*>(row);
  for (uint32_t k = 0; k < ways / 4; ++k) {
    __m128i e = _mm_load_si128(at + k);
    __m128i s = _mm_xor_si128(e, flip);
    __m128i ok = _mm_and_si128(_mm_cmpgt_epi32(s, low), _mm_cmpgt_epi32(high, s));
    ok = _mm_and_si128(ok, _mm_cmpeq_epi32(_mm_and_si128(e, tagMask), tags));
    mask |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(ok))) << (4 * k);
  }
#else
  for (uint32_t k = 0; k < ways; ++k) {
    uint32_t e = row[k];
    if (e >= lowest && e < below && (e & kTagMask) == tag) mask |= 1u << k;
  }
#endif
  return mask;
}

void LzMatchFinder::Rows::Allocate(size_t n) {
  memory = TableMemory(n * sizeof(uint32_t));
  data = memory.As<uint32_t>();
  size = n;
}

void LzMatchFinder::Rows::Clear() {
  std::fill(data, data + size, 0);
}

LzMatchFinder::LzMatchFinder(uint32_t rowBits, uint32_t ways4, uint32_t ways8, uint32_t niceLength,
                             uint32_t rowBits8)
    : niceLength(niceLength),
      rowBits_(rowBits),
      rowBits8_(rowBits8 != 0 ? rowBits8 : rowBits),
      ways4_(RowWays(ways4)),
      ways8_(RowWays(ways8)),
      insertRange_(InsertRangeFor(ways4_, ways8_)) {
  bufferMemory_ = TableMemory(kCapacity + kSlack);
  buffer_ = bufferMemory_.As<uint8_t>();
  rows4_.Allocate(size_t{ways4_} << rowBits_);
  rows8_.Allocate(size_t{ways8_} << rowBits8_);
  near2_.assign(size_t{1} << kNearBits, 0);
  near3_.assign(size_t{1} << kNearBits, 0);
}

LzMatchFinder::InsertRangeFn LzMatchFinder::InsertRangeFor(uint32_t ways4, uint32_t ways8) {
  // Row sizes 4, 8, 16 and 32 as indexes 0..3.
  auto index = [](uint32_t ways) { return static_cast<uint32_t>(__builtin_ctz(ways)) - 2; };
  static constexpr InsertRangeFn kTable[4][4] = {
      {&LzMatchFinder::InsertRange<4, 4>, &LzMatchFinder::InsertRange<4, 8>,
       &LzMatchFinder::InsertRange<4, 16>, &LzMatchFinder::InsertRange<4, 32>},
      {&LzMatchFinder::InsertRange<8, 4>, &LzMatchFinder::InsertRange<8, 8>,
       &LzMatchFinder::InsertRange<8, 16>, &LzMatchFinder::InsertRange<8, 32>},
      {&LzMatchFinder::InsertRange<16, 4>, &LzMatchFinder::InsertRange<16, 8>,
       &LzMatchFinder::InsertRange<16, 16>, &LzMatchFinder::InsertRange<16, 32>},
      {&LzMatchFinder::InsertRange<32, 4>, &LzMatchFinder::InsertRange<32, 8>,
       &LzMatchFinder::InsertRange<32, 16>, &LzMatchFinder::InsertRange<32, 32>},
  };
  return kTable[index(ways4)][index(ways8)];
}

void LzMatchFinder::Reset() {
  // Clearing the tables would cost more than a small entry's compression:
  // the searches take no stamp below base_ + 1, which keeps the old ones out
  // of reach.
  base_ += size_;
  if (base_ > kStampLimit) {
    rows4_.Clear();
    rows8_.Clear();
    base_ = 0;
  }
  // The near tables hold bare positions, which no stamp keeps apart: an
  // entry's parse must not depend on the entry before it.
  std::fill(near2_.begin(), near2_.end(), 0);
  std::fill(near3_.begin(), near3_.end(), 0);
  size_ = inserted_ = 0;
}

void LzMatchFinder::Rebase(uint32_t by) {
  const uint32_t shifted = by << kTagBits;
  auto down = [shifted](uint32_t& v) { v = v >= shifted + (1u << kTagBits) ? v - shifted : 0; };
  std::for_each(rows4_.data, rows4_.data + rows4_.size, down);
  std::for_each(rows8_.data, rows8_.data + rows8_.size, down);
  base_ -= by;
}

uint32_t LzMatchFinder::Append(const uint8_t* data, size_t size) {
  uint32_t shift = 0;
  if (size_ + size > kCapacity) {
    // Slide by whole windows: distances stay as they were.
    shift = (size_ - kWindow) & ~(kWindow - 1);
    std::memmove(buffer_, buffer_ + shift, size_ - shift);
    size_ -= shift;
    inserted_ -= shift;
    base_ += shift;
    if (base_ > kStampLimit) Rebase(base_);
  }
  std::memcpy(buffer_ + size_, data, size);
  size_ += static_cast<uint32_t>(size);
  std::memset(buffer_ + size_, 0, kSlack);
  return shift;
}

uint32_t LzMatchFinder::FindMatches(uint32_t pos, uint32_t maxLength, LzMatch* out) const {
  if (maxLength < 3 || pos + 4 > size_) return 0;
  // Candidates nearest first: the four-byte row, then those of the
  // eight-byte row beyond its farthest entry (nearer ones are in the
  // four-byte row as well, unless other strings of the same hash pushed
  // them out). Their bytes are prefetched together.
  const uint32_t v = Load32(pos);
  const uint64_t v8 = Load64(pos);
  const uint32_t* a = &rows4_[Hash4(v) * ways4_];
  const uint32_t* b = &rows8_[Hash8(v8) * ways8_];
  const uint32_t tag4 = TagOf4(v, 32 - rowBits_);
  const uint32_t tag8 = TagOf8(v8, 64 - rowBits8_);
  uint32_t cands[2 * kMaxWays];
  uint32_t n = 0;
  const uint8_t* base = buffer_;
  // Stamps of the positions in reach: before pos, within the distance limit
  // and still in the buffer.
  const uint32_t here = base_ + pos + 1;
  const uint32_t lowestStamp = std::max(here > kMaxDistance ? here - kMaxDistance : 1, base_ + 1);
  const uint32_t lowest = lowestStamp << kTagBits;
  const uint32_t hereEntry = here << kTagBits;
  uint32_t farthest = 0;
  for (uint32_t k = 0; k < ways4_; ++k) {
    uint32_t e = a[k];
    if (e < lowest) break;
    if (e >= hereEntry) continue;  // pos itself, when inserted already
    farthest = e & ~kTagMask;
    if ((e & kTagMask) != tag4) continue;
    uint32_t at = (e >> kTagBits) - 1 - base_;
    __builtin_prefetch(base + at);
    cands[n++] = at;
  }
  // A row that is not full held every candidate in reach.
  if (a[ways4_ - 1] >= lowest) {
    for (uint32_t mask = RowMatches(b, ways8_, lowest, farthest, tag8); mask != 0;
         mask &= mask - 1) {
      uint32_t at = (b[__builtin_ctz(mask)] >> kTagBits) - 1 - base_;
      __builtin_prefetch(base + at);
      cands[n++] = at;
    }
  }

  uint32_t count = 0;
  uint32_t best = 2;  // only matches longer than this are reported
  const uint8_t* cur = base + pos;
  const uint32_t limit = std::min(maxLength, niceLength);
  uint32_t head4;
  std::memcpy(&head4, cur, 4);
  for (uint32_t i = 0; i < n; ++i) {
    // Reject on the byte that would extend the best match, then on the
    // first four, before measuring.
    const uint8_t* p = base + cands[i];
    uint32_t p4;
    std::memcpy(&p4, p, 4);
    if (p[best] != cur[best] || p4 != head4) continue;
    uint32_t d = pos - cands[i];
    uint32_t len = MatchLength(pos, d, maxLength);
    if (len > best && len >= MinMatchLength(d)) {
      best = len;
      out[count++] = {len, d};
      if (len >= limit || count == kMaxMatches) break;
    }
  }
  return count;
}

}  // namespace zeq
