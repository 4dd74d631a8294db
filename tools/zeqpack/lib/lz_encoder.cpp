#include "zeqpack/lib/lz_encoder.h"

#include <algorithm>
#include <cstring>

namespace zeq {

namespace {

struct LevelParams {
  uint32_t hashBits;
  uint32_t maxChain;
  uint32_t niceLength;
  uint32_t goodLength;
  int lazySteps;
  bool optimal;
};

constexpr LevelParams kLevels[6] = {
    {17, 4, 32, 8, 0, false},    // unused
    {17, 4, 32, 8, 0, false},    // 1: greedy, short chains
    {18, 8, 48, 16, 1, false},   // 2: lazy
    {18, 8, 32, 16, 0, true},    // 3: default, price-optimal parse
    {19, 24, 64, 32, 0, true},   // 4
    {20, 64, 128, 64, 0, true},  // 5
};

// Tokens per block-splitting segment.
constexpr size_t kSegmentTokens = 8192;
// Input handed to the match finder at a time.
constexpr size_t kChunk = 1 << 20;
// Positions per optimal-parse window.
constexpr uint32_t kOptimalWindow = 4096;
constexpr uint32_t kInfinity = 0xFFFFFFFF;
// A match at least this long suspends the search until this many positions
// before its end.
constexpr uint32_t kSkipLength = 64;
constexpr uint32_t kSkipTail = 4;
// Copy lengths up to this are all tried as path steps; longer ones only whole.
constexpr uint32_t kAllLengths = 257;

}  // namespace

void LzEncoder::CopyState::Apply(const LzToken& t) {
  switch (t.kind) {
    case LzTokenKind::Match:
    case LzTokenKind::Short:
      recent[3] = recent[2];
      recent[2] = recent[1];
      recent[1] = recent[0];
      recent[0] = t.value;
      repeatLength = t.length;
      break;
    case LzTokenKind::Recent: {
      uint32_t d = recent[t.slot];
      for (uint32_t k = t.slot; k > 0; --k) recent[k] = recent[k - 1];
      recent[0] = d;
      repeatLength = t.length;
      break;
    }
    default:
      break;
  }
}

LzEncoder::LzEncoder(int level)
    : level_(std::clamp(level, kMinLevel, kMaxLevel)),
      lazySteps_(kLevels[level_].lazySteps),
      optimal_(kLevels[level_].optimal),
      finder_(kLevels[level_].hashBits, kLevels[level_].maxChain, kLevels[level_].niceLength) {
  finder_.goodLength = kLevels[level_].goodLength;
  if (optimal_) {
    near2_.assign(65536, 0);
    near3_.assign(65536, 0);
  }
}

void LzEncoder::Push(const LzToken& t) {
  tokens_.push_back(t);
  state_.Apply(t);
}

LzEncoder::Choice LzEncoder::Best(uint32_t pos, uint32_t end) {
  Choice best;
  uint32_t maxLength = std::min<uint32_t>(LzMatchFinder::kMaxMatch, end - pos);
  if (maxLength < 2) return best;
  const int32_t lit = static_cast<int32_t>(prices_.averageLiteral);
  for (int32_t k = 0; k < 4; ++k) {
    uint32_t d = state_.recent[k];
    if (d == 0 || d > pos || d > LzMatchFinder::kMaxDistance) continue;
    uint32_t len = finder_.MatchLength(pos, d, maxLength);
    if (len < 2) continue;
    uint32_t price =
        k == 0 && len == state_.repeatLength ? prices_.RepeatLast() : prices_.Recent(k, len);
    int32_t gain = static_cast<int32_t>(len) * lit - static_cast<int32_t>(price);
    if (gain > best.gain) best = {len, d, k, gain};
  }
  LzMatch m[LzMatchFinder::kMaxMatches];
  uint32_t n = finder_.FindMatches(pos, maxLength, m);
  for (uint32_t i = 0; i < n; ++i) {
    int32_t gain = static_cast<int32_t>(m[i].length) * lit -
                   static_cast<int32_t>(prices_.Match(m[i].length, m[i].distance));
    if (gain > best.gain) best = {m[i].length, m[i].distance, -1, gain};
  }
  return best;
}

void LzEncoder::Emit(const Choice& c) {
  if (c.recent < 0) {
    Push(LzToken::Match(c.length, c.distance));
  } else if (c.recent == 0 && c.length == state_.repeatLength) {
    Push(LzToken::RepeatLast());
  } else {
    Push(LzToken::Recent(static_cast<uint32_t>(c.recent), c.length));
  }
}

void LzEncoder::ParseLazy(uint32_t& pos, uint32_t stop, uint32_t end) {
  const uint8_t* buf = finder_.Data();
  while (pos < stop) {
    finder_.InsertUpTo(pos);
    Choice c = Best(pos, end);
    if (c.length == 0) {
      Push(LzToken::Literal(buf[pos]));
      ++pos;
      continue;
    }
    // A better match starting one byte later wins over this one.
    for (int step = 0; step < lazySteps_ && c.length < finder_.niceLength / 2; ++step) {
      uint32_t next = pos + 1;
      if (next >= stop) break;
      finder_.InsertUpTo(next);
      Choice later = Best(next, end);
      if (later.gain <= c.gain + static_cast<int32_t>(prices_.literal[buf[pos]]) -
                            static_cast<int32_t>(prices_.averageLiteral) + 4) {
        break;
      }
      Push(LzToken::Literal(buf[pos]));
      pos = next;
      c = later;
    }
    Emit(c);
    pos += c.length;
  }
}

void LzEncoder::ParseOptimal(uint32_t& pos, uint32_t stop, uint32_t end) {
  const uint8_t* buf = finder_.Data();
  nodes_.resize(kOptimalWindow + LzMatchFinder::kMaxMatch + 1);
  price_.resize(nodes_.size());
  LzMatch m[LzMatchFinder::kMaxMatches];
  std::vector<LzToken> path;
  while (pos < stop) {
    uint32_t n = std::min(kOptimalWindow, stop - pos);
    uint32_t last = std::min<uint32_t>(n + LzMatchFinder::kMaxMatch, end - pos);
    std::fill(price_.begin(), price_.begin() + last + 1, kInfinity);
    price_[0] = 0;
    nodes_[0].state = state_;
    uint32_t target = n;  // the node the parse of this window ends at
    // Inside a long match the chains are not searched again: the match and
    // the recent distances already offer the useful paths there.
    uint32_t searchFrom = 0;
    uint32_t* const prices = price_.data();
    auto relax = [&](uint32_t to, uint32_t price, uint32_t from, const LzToken& t) {
      if (price < prices[to]) {
        prices[to] = price;
        nodes_[to].from = from;
        nodes_[to].token = t;
      }
    };
    for (uint32_t i = 0; i < target; ++i) {
      Node& node = nodes_[i];
      if (i > 0) {
        node.state = nodes_[node.from].state;
        node.state.Apply(node.token);
      }
      uint32_t p = pos + i;
      uint32_t base = prices[i];
      relax(i + 1, base + prices_.literal[buf[p]], i, LzToken::Literal(buf[p]));
      finder_.InsertUpTo(p);
      uint32_t maxLength = std::min<uint32_t>(LzMatchFinder::kMaxMatch, end - p);
      if (maxLength < 2) continue;
      uint32_t longest = 0;
      // After a copy that stopped short of the longest length, the newest
      // distance only continues that copy, which a longer copy from its start
      // already offers for less.
      bool afterCopy = i > 0 && node.token.kind != LzTokenKind::Literal &&
                       node.state.repeatLength < LzMatchFinder::kMaxMatch;
      for (uint32_t k = afterCopy ? 1 : 0; k < 4; ++k) {
        uint32_t d = node.state.recent[k];
        if (d == 0 || d > p || d > LzMatchFinder::kMaxDistance) continue;
        uint32_t len = finder_.MatchLength(p, d, maxLength);
        longest = std::max(longest, len);
        // Every short length, then only the full one: long copies are rarely
        // worth cutting, and trying each length would be quadratic.
        for (uint32_t l = 2; l <= len; l = l < kAllLengths || l == len ? l + 1 : len) {
          if (k == 0 && l == node.state.repeatLength) {
            relax(i + l, base + prices_.RepeatLast(), i, LzToken::RepeatLast());
          } else {
            relax(i + l, base + prices_.Recent(k, l), i, LzToken::Recent(k, l));
          }
        }
      }
      uint32_t count = i >= searchFrom ? finder_.FindMatches(p, maxLength, m) : 0;
      if (count > 0 && m[count - 1].length >= kSkipLength) {
        searchFrom = i + m[count - 1].length - kSkipTail;
      }
      uint32_t from = 3;
      for (uint32_t j = 0; j < count; ++j) {
        uint32_t d = m[j].distance;
        uint32_t top = m[j].length;
        for (uint32_t l = std::max(from, MinMatchLength(d)); l <= top;
             l = l < kAllLengths || l == top ? l + 1 : top) {
          relax(i + l, base + prices_.Match(l, d), i, LzToken::Match(l, d));
        }
        from = m[j].length + 1;
      }
      // Two- and three-byte copies at short distances, which the chains
      // (hashed on four bytes) do not see.
      uint32_t pair = buf[p] | uint32_t{buf[p + 1]} << 8;
      uint32_t c2 = near2_[pair];
      near2_[pair] = p + 1;
      if (c2 != 0 && p + 1 - c2 <= 256) {
        uint32_t d = p + 1 - c2;
        relax(i + 2, base + prices_.Short(d), i, LzToken::Short(d));
      }
      if (maxLength >= 3) {
        uint32_t h3 = ((pair | uint32_t{buf[p + 2]} << 16) * 506832829u) >> 16;
        uint32_t c3 = near3_[h3];
        near3_[h3] = p + 1;
        uint32_t d = p + 1 - c3;
        if (c3 != 0 && d < kLongDistance1 && (count == 0 || m[0].distance > d)) {
          uint32_t len = finder_.MatchLength(p, d, count == 0 ? maxLength : 3);
          for (uint32_t l = 3; l <= len; ++l) {
            relax(i + l, base + prices_.Match(l, d), i, LzToken::Match(l, d));
          }
        }
      }
      if (count > 0) longest = std::max(longest, m[count - 1].length);
      // A long match is taken as it is: end the window where it ends.
      if (longest >= finder_.niceLength && i + longest > target) {
        target = i + longest;
        break;
      }
    }
    // Walk the cheapest path back and emit it.
    path.clear();
    for (uint32_t i = target; i > 0; i = nodes_[i].from) path.push_back(nodes_[i].token);
    for (auto t = path.rbegin(); t != path.rend(); ++t) Push(*t);
    pos += target;
  }
}

void LzEncoder::FlushTokens(bool final) {
  // Greedy block splitting: a segment joins the running block unless coding
  // it with its own tables saves more than a new header costs.
  constexpr uint64_t kHeaderBits = 400;
  size_t keep = final ? tokens_.size() : tokens_.size() / kSegmentTokens * kSegmentTokens;
  if (keep == 0 && !final) return;
  std::vector<LzToken> out;
  out.reserve(keep + keep / kSegmentTokens + 1);
  LzBlockWriter::Freqs block = {};
  uint64_t blockBits = 0;
  bool first = true;
  for (size_t s = 0; s < keep; s += kSegmentTokens) {
    size_t n = std::min(kSegmentTokens, keep - s);
    LzBlockWriter::Freqs seg = {};
    LzBlockWriter::CountSymbols(tokens_.data() + s, n, seg);
    uint64_t segBits = LzBlockWriter::CodedSymbolBits(seg);
    LzBlockWriter::Freqs merged;
    for (int t = 0; t < 4; ++t) {
      for (int k = 0; k < 299; ++k) merged[t][k] = block[t][k] + seg[t][k];
    }
    uint64_t mergedBits = LzBlockWriter::CodedSymbolBits(merged);
    if (!first && blockBits + segBits + kHeaderBits < mergedBits) {
      out.push_back(LzToken::NewTables(kTablesAuto));
      std::memcpy(block, seg, sizeof(block));
      blockBits = segBits;
    } else {
      std::memcpy(block, merged, sizeof(block));
      blockBits = mergedBits;
    }
    first = false;
    out.insert(out.end(), tokens_.begin() + s, tokens_.begin() + s + n);
  }
  if (!out.empty() || final) {
    writer_.Write(out.data(), out.size());
    prices_.Update(writer_.CurrentLengths(), block[0]);
  }
  tokens_.erase(tokens_.begin(), tokens_.begin() + keep);
}

void LzEncoder::Encode(const uint8_t* data, size_t size, bool solidContinue,
                       std::vector<uint8_t>& out) {
  bool solid = solidContinue && started_;
  if (!solid) {
    finder_.Reset();
    std::fill(near2_.begin(), near2_.end(), 0);
    std::fill(near3_.begin(), near3_.end(), 0);
    state_ = CopyState();
    prices_.SetDefaults();
  }
  started_ = true;
  writer_.BeginEntry(solid, out);
  tokens_.clear();

  size_t fed = 0;
  uint32_t pos = finder_.Size();
  while (fed < size) {
    size_t n = std::min(kChunk, size - fed);
    uint32_t shift = finder_.Append(data + fed, n);
    if (shift != 0) {
      std::fill(near2_.begin(), near2_.end(), 0);
      std::fill(near3_.begin(), near3_.end(), 0);
    }
    pos -= shift;
    fed += n;
    // Leave a match's worth of lookahead for the next chunk unless this is
    // the last one.
    uint32_t end = finder_.Size();
    uint32_t stop = fed < size ? end - LzMatchFinder::kMaxMatch : end;
    if (optimal_) {
      ParseOptimal(pos, stop, end);
    } else {
      ParseLazy(pos, stop, end);
    }
    FlushTokens(false);
  }
  FlushTokens(true);
  writer_.EndEntry(true);
}

}  // namespace zeq
