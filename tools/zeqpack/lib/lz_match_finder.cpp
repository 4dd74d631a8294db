#include "zeqpack/lib/lz_match_finder.h"

#include <algorithm>
#include <cstring>

#include "decode/lz_tables.h"
#include "zeqpack/lib/lz_tokens.h"

namespace zeq {

namespace {

constexpr uint32_t kWindow = 4194304;
// History between one and two windows is kept; new input goes after it.
constexpr uint32_t kCapacity = 4 * kWindow;
constexpr uint32_t kSlack = 16;

}  // namespace

LzMatchFinder::LzMatchFinder(uint32_t hashBits, uint32_t maxChain, uint32_t niceLength)
    : maxChain(maxChain), niceLength(niceLength), hashBits_(hashBits) {
  buffer_.resize(kCapacity + kSlack);
  head_.assign(size_t{1} << hashBits_, 0);
  prev_.assign(kChainSize, 0);
}

void LzMatchFinder::Reset() {
  size_ = inserted_ = 0;
  std::fill(head_.begin(), head_.end(), 0);
}

uint32_t LzMatchFinder::Append(const uint8_t* data, size_t size) {
  uint32_t shift = 0;
  if (size_ + size > kCapacity) {
    // Slide by whole windows so that chain slots keep their index.
    shift = (size_ - kWindow) & ~(kWindow - 1);
    std::memmove(buffer_.data(), buffer_.data() + shift, size_ - shift);
    size_ -= shift;
    inserted_ -= shift;
    auto down = [shift](uint32_t& v) { v = v > shift ? v - shift : 0; };
    std::for_each(head_.begin(), head_.end(), down);
    std::for_each(prev_.begin(), prev_.end(), down);
  }
  std::memcpy(buffer_.data() + size_, data, size);
  size_ += static_cast<uint32_t>(size);
  std::memset(buffer_.data() + size_, 0, kSlack);
  return shift;
}

uint32_t LzMatchFinder::MatchLength(uint32_t pos, uint32_t distance, uint32_t maxLength) const {
  const uint8_t* a = buffer_.data() + pos;
  const uint8_t* b = a - distance;
  uint32_t n = 0;
  while (n + 8 <= maxLength) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
    n += 8;
  }
  while (n < maxLength && a[n] == b[n]) ++n;
  return n;
}

uint32_t LzMatchFinder::FindMatches(uint32_t pos, uint32_t maxLength, LzMatch* out) const {
  if (maxLength < 3 || pos + 4 > size_) return 0;
  uint32_t count = 0;
  uint32_t best = 2;  // only matches longer than this are reported
  uint32_t chain = maxChain;
  uint32_t cand = head_[Hash(pos)];
  // When pos itself is inserted, its head entry points at pos: skip it.
  if (cand == pos + 1) cand = prev_[pos & kChainMask];
  const uint8_t* base = buffer_.data();
  const uint8_t* cur = base + pos;
  uint32_t limit = std::min(maxLength, niceLength);
  uint32_t head4;
  std::memcpy(&head4, cur, 4);
  while (cand != 0 && chain-- > 0) {
    uint32_t c = cand - 1;
    if (c >= pos) break;
    uint32_t d = pos - c;
    if (d > kMaxDistance) break;
    const uint8_t* p = base + c;
    // Reject on the byte that would extend the best match, then on the first
    // four, before measuring.
    uint32_t p4;
    std::memcpy(&p4, p, 4);
    if (p[best] == cur[best] && p4 == head4) {
      uint32_t len = MatchLength(pos, d, maxLength);
      if (len > best && len >= MinMatchLength(d)) {
        best = len;
        out[count++] = {len, d};
        if (len >= limit || count == kMaxMatches) break;
        if (len >= goodLength) chain >>= 2;
      }
    }
    cand = prev_[c & kChainMask];
  }
  return count;
}

uint32_t LzMatchFinder::FindMatch(uint32_t pos, uint32_t maxLength, uint32_t* distance) const {
  LzMatch m[kMaxMatches];
  uint32_t n = FindMatches(pos, maxLength, m);
  if (n == 0) return 0;
  *distance = m[n - 1].distance;
  return m[n - 1].length;
}

}  // namespace zeq
