#include "zeqpack/lib/lz_encoder.h"

#include <algorithm>
#include <cstring>

namespace zeq {

namespace {

struct LevelParams {
  uint32_t hashBits;
  uint32_t maxChain;
  uint32_t niceLength;
  int lazySteps;
};

constexpr LevelParams kLevels[6] = {
    {17, 4, 32, 0},      // unused
    {17, 4, 32, 0},      // 1: greedy, short chains
    {18, 12, 64, 1},     // 2
    {19, 48, 128, 1},    // 3: default
    {20, 192, 257, 2},   // 4
    {20, 1024, 257, 2},  // 5
};

// Tokens per block-splitting segment.
constexpr size_t kSegmentTokens = 8192;
// Input handed to the match finder at a time.
constexpr size_t kChunk = 1 << 20;

uint32_t BitLength(uint32_t v) {
  return v == 0 ? 0 : 32 - __builtin_clz(v);
}

// Rough cost in bits of a match form; only ratios between choices matter.
int32_t MatchCost(uint32_t length, uint32_t distance) {
  int32_t lengthBits = length < 11 ? 0 : static_cast<int32_t>(BitLength(length - 3)) - 3;
  int32_t distBits = static_cast<int32_t>(BitLength(distance));
  return 12 + lengthBits + distBits;
}

int32_t RecentCost(int32_t index, uint32_t length) {
  return 8 + index + (length < 10 ? 2 : static_cast<int32_t>(BitLength(length)));
}

}  // namespace

LzEncoder::LzEncoder(int level)
    : level_(std::clamp(level, kMinLevel, kMaxLevel)),
      lazySteps_(kLevels[level_].lazySteps),
      finder_(kLevels[level_].hashBits, kLevels[level_].maxChain, kLevels[level_].niceLength) {
  lazy_ = lazySteps_ > 0;
}

LzEncoder::Choice LzEncoder::Best(uint32_t pos, uint32_t end) {
  Choice best;
  uint32_t maxLength = std::min<uint32_t>(LzMatchFinder::kMaxMatch, end - pos);
  if (maxLength < 2) return best;
  for (int32_t k = 0; k < 4; ++k) {
    uint32_t d = recent_[k];
    if (d == 0 || d > pos || d > LzMatchFinder::kMaxDistance) continue;
    uint32_t len = finder_.MatchLength(pos, d, maxLength);
    if (len < 2) continue;
    int32_t gain = static_cast<int32_t>(len) * 9 - RecentCost(k, len);
    if (gain > best.gain) best = {len, d, k, gain};
  }
  uint32_t d = 0;
  uint32_t len = finder_.FindMatch(pos, maxLength, &d);
  if (len != 0) {
    int32_t gain = static_cast<int32_t>(len) * 9 - MatchCost(len, d);
    if (gain > best.gain) best = {len, d, -1, gain};
  }
  return best;
}

void LzEncoder::Emit(const Choice& c) {
  if (c.recent >= 0) {
    if (c.recent == 0 && c.length == repeatLength_) {
      tokens_.push_back(LzToken::RepeatLast());
    } else {
      tokens_.push_back(LzToken::Recent(c.recent, c.length));
    }
    for (int32_t k = c.recent; k > 0; --k) recent_[k] = recent_[k - 1];
  } else {
    tokens_.push_back(LzToken::Match(c.length, c.distance));
    recent_[3] = recent_[2];
    recent_[2] = recent_[1];
    recent_[1] = recent_[0];
  }
  recent_[0] = c.distance;
  repeatLength_ = c.length;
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
  if (!out.empty() || final) writer_.Write(out.data(), out.size());
  tokens_.erase(tokens_.begin(), tokens_.begin() + keep);
}

void LzEncoder::Encode(const uint8_t* data, size_t size, bool solidContinue,
                       std::vector<uint8_t>& out) {
  bool solid = solidContinue && started_;
  if (!solid) {
    finder_.Reset();
    std::memset(recent_, 0, sizeof(recent_));
    repeatLength_ = 0;
  }
  started_ = true;
  writer_.BeginEntry(solid, out);
  tokens_.clear();

  size_t fed = 0;
  uint32_t pos = finder_.Size();
  while (fed < size) {
    size_t n = std::min(kChunk, size - fed);
    uint32_t shift = finder_.Append(data + fed, n);
    pos -= shift;
    fed += n;
    // Leave a match's worth of lookahead for the next chunk unless this is
    // the last one.
    uint32_t end = finder_.Size();
    uint32_t stop = fed < size ? end - LzMatchFinder::kMaxMatch : end;
    const uint8_t* buf = finder_.Data();
    while (pos < stop) {
      finder_.InsertUpTo(pos);
      Choice c = Best(pos, end);
      if (c.length == 0) {
        tokens_.push_back(LzToken::Literal(buf[pos]));
        ++pos;
        continue;
      }
      // Lazy evaluation: a better match starting a little later wins.
      for (int step = 0; step < lazySteps_ && c.length < finder_.niceLength; ++step) {
        uint32_t next = pos + 1;
        if (next >= stop) break;
        finder_.InsertUpTo(next);
        Choice n2 = Best(next, end);
        if (n2.gain > c.gain + 9) {
          tokens_.push_back(LzToken::Literal(buf[pos]));
          pos = next;
          c = n2;
        } else {
          break;
        }
      }
      Emit(c);
      pos += c.length;
    }
    FlushTokens(false);
  }
  FlushTokens(true);
  writer_.EndEntry(true);
}

}  // namespace zeq
