#include "zeqpack/lib/lz/lz_encoder.h"

#include <algorithm>
#include <cstring>

#include "zeqpack/lib/meter/work_meter.h"

namespace zeq {

namespace {

constexpr LzEncoder::Params kLevels[6] = {
    // rowBits, ways4, ways8, nice, lazySteps, optimal, holdLength, skipLength, takeNice, rowBits8
    {16, 4, 4, 32, 0, false, 0},  // unused
    {16, 4, 8, 32, 0, false, 0},  // 1: greedy
    {16, 8, 8, 64, 1, false, 0},  // 2: lazy
    // 3, the default: price-optimal parse that takes long copies whole; fewer
    // and wider eight-byte rows than four-byte ones. Parsing inside copies
    // of 11 to 15 bytes as well makes text 1.8 % smaller (executables 0.7 %)
    // for about a sixth more time.
    {18, 4, 16, 48, 0, true, 64, 16, true, 17},
    {17, 16, 16, 32, 0, true, 64, 0},    // 4: price-optimal parse of every position
    {17, 32, 16, 128, 0, true, 258, 0},  // 5
};

// Tokens per block-splitting segment.
constexpr size_t kSegmentTokens = 8192;
// Input handed to the match finder at a time.
constexpr size_t kChunk = 1 << 20;
// The prices follow the data within a chunk: every this many positions they
// are taken again from the codes that the tokens of the last two such spans
// would get (when there are kPriceMinTokens at least; the block written last
// gives them at the start of a chunk). Each token is counted once: the counts
// of the span before are kept.
constexpr uint32_t kPriceRefresh = 16384;
constexpr uint32_t kPriceMinTokens = 4096;
// Positions per optimal-parse window.
constexpr uint32_t kOptimalWindow = 4096;
constexpr uint32_t kInfinity = 0xFFFFFFFF;
// The optimal parse has the candidates' bytes of the position this far ahead
// loaded while it searches the current one.
constexpr uint32_t kPrefetchAhead = 8;
// Bits a later copy must save beyond the current one to be preferred.
constexpr int32_t kLazyMargin = 2;
// The lazy parse weighs copies by their savings less this many bits per byte
// they cover: the bytes after a shorter copy usually find a copy of their
// own, so a long copy must save more than a short one to be worth it.
constexpr int32_t kByteCredit = 3;

}  // namespace

LzEncoder::Params LzEncoder::ParamsForLevel(int level) {
  return kLevels[std::clamp(level, kMinLevel, kMaxLevel)];
}

LzEncoder::LzEncoder(int level) : LzEncoder(ParamsForLevel(level)) {}

LzEncoder::LzEncoder(const Params& params)
    : params_(params),
      finder_(params.rowBits, params.ways4, params.ways8, params.niceLength, params.rowBits8) {}

void LzEncoder::Push(const LzToken& t) {
  tokens_.push_back(t);
  state_.Apply(t);
}

LzEncoder::Choice LzEncoder::Best(uint32_t pos, uint32_t end) {
  Choice best;
  uint32_t maxLength = std::min<uint32_t>(LzMatchFinder::kMaxMatch, end - pos);
  if (maxLength < 2) return best;
  const uint32_t* lits = litSum_.data() - litBase_ + pos;
  auto span = [lits](uint32_t len) { return static_cast<int32_t>(lits[len] - lits[0]); };
  auto better = [&best](int32_t gain, uint32_t len) {
    if (gain <= 0) return false;
    if (best.length == 0) return true;
    return gain - kByteCredit * static_cast<int32_t>(len) >
           best.gain - kByteCredit * static_cast<int32_t>(best.length);
  };
  for (int32_t k = 0; k < 4; ++k) {
    uint32_t d = state_.recent[k];
    if (d == 0 || d > pos || d > LzMatchFinder::kMaxDistance) continue;
    uint32_t len = finder_.MatchLength(pos, d, maxLength);
    if (len < 2) continue;
    uint32_t price =
        k == 0 && len == state_.repeatLength ? prices_.RepeatLast() : prices_.Recent(k, len);
    int32_t gain = span(len) - static_cast<int32_t>(price);
    if (better(gain, len)) best = {len, d, k, gain};
  }
  LzMatch m[LzMatchFinder::kMaxMatches];
  uint32_t n = finder_.FindMatches(pos, maxLength, m);
  for (uint32_t i = 0; i < n; ++i) {
    int32_t gain =
        span(m[i].length) - static_cast<int32_t>(prices_.Match(m[i].length, m[i].distance));
    if (better(gain, m[i].length)) best = {m[i].length, m[i].distance, -1, gain};
  }
  if (best.length < 4 && maxLength >= 3) {
    uint32_t d = finder_.NearTriple(pos);
    if (d != 0 && d < kLongDistance1) {
      uint32_t len = finder_.MatchLength(pos, d, maxLength);
      if (len >= 3) {
        int32_t gain = span(len) - static_cast<int32_t>(prices_.Match(len, d));
        if (better(gain, len)) best = {len, d, -1, gain};
      }
    }
  }
  if (best.length < 3) {
    uint32_t d = finder_.NearPair(pos);
    if (d != 0) {
      int32_t gain = span(2) - static_cast<int32_t>(prices_.Short(d));
      if (better(gain, 2)) best = {2, d, -2, gain};
    }
  }
  return best;
}

void LzEncoder::Emit(const Choice& c) {
  if (c.recent == -2) {
    Push(LzToken::Short(c.distance));
  } else if (c.recent < 0) {
    Push(LzToken::Match(c.length, c.distance));
  } else if (c.recent == 0 && c.length == state_.repeatLength) {
    Push(LzToken::RepeatLast());
  } else {
    Push(LzToken::Recent(static_cast<uint32_t>(c.recent), c.length));
  }
}

void LzEncoder::ParseLazy(uint32_t& pos, uint32_t stop, uint32_t end) {
  const uint8_t* buf = finder_.Data();
  // Literal prices summed from pos on: the gain of a copy is what it saves
  // against coding its bytes as literals.
  // Only as far as the searches before the next refresh of the prices look.
  auto sumLiterals = [&] {
    litBase_ = pos;
    uint32_t last =
        std::min(end, pos + kPriceRefresh + params_.lazySteps + LzMatchFinder::kMaxMatch + 1);
    litSum_.resize(last - pos + 1);
    litSum_[0] = 0;
    for (uint32_t i = pos; i < last; ++i) {
      litSum_[i - pos + 1] = litSum_[i - pos] + prices_.literal[buf[i]];
    }
  };
  sumLiterals();
  uint32_t refreshAt = pos + kPriceRefresh;
  while (pos < stop) {
    if (pos >= refreshAt) {
      refreshAt = pos + kPriceRefresh;
      RefreshPrices();
      sumLiterals();
    }
    finder_.InsertUpTo(pos);
    Choice c = Best(pos, end);
    if (c.length == 0) {
      Push(LzToken::Literal(buf[pos]));
      ++pos;
      continue;
    }
    // A copy starting one byte later that saves clearly more wins over this
    // one.
    for (uint32_t step = 0; step < params_.lazySteps && c.length < finder_.niceLength / 2; ++step) {
      uint32_t next = pos + 1;
      if (next >= stop) break;
      finder_.InsertUpTo(next);
      Choice later = Best(next, end);
      if (later.length == 0) break;
      int32_t longer = static_cast<int32_t>(later.length) + 1 - static_cast<int32_t>(c.length);
      if (later.gain <= c.gain + kLazyMargin + kByteCredit * longer) break;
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
  uint32_t sinceRefresh = 0;
  while (pos < stop) {
    uint32_t n = std::min(kOptimalWindow, stop - pos);
    uint32_t last = std::min<uint32_t>(n + LzMatchFinder::kMaxMatch, end - pos);
    // Prices are cleared a step ahead of the parse: a window that a nice
    // copy ends early needs only its start cleared.
    constexpr uint32_t kClearStep = 1024;
    uint32_t cleared = std::min(last + 1, kClearStep + LzMatchFinder::kMaxMatch + 1);
    std::fill(price_.begin(), price_.begin() + cleared, kInfinity);
    price_[0] = 0;
    nodes_[0].state = state_;
    uint32_t target = n;  // the node the parse of this window ends at
    // Inside a long match the rows are not searched again (see below).
    uint32_t searchFrom = 0;
    LzMatch held[LzMatchFinder::kMaxMatches];
    uint32_t heldCount = 0;
    uint32_t* const prices = price_.data();
    auto relax = [&](uint32_t to, uint32_t price, uint32_t from, const LzToken& t) {
      if (price < prices[to]) {
        prices[to] = price;
        nodes_[to].from = from;
        nodes_[to].token = t;
      }
    };
    // Positions from skipFrom up to resume are not parsed (see skipLength).
    uint32_t skipFrom = 0;
    uint32_t resume = 0;
    for (uint32_t i = 0; i < target; ++i) {
      if (i >= skipFrom && i < resume) {
        i = resume;
        if (i >= target) break;
      }
      while (i + LzMatchFinder::kMaxMatch + 1 > cleared && cleared < last + 1) {
        uint32_t to = std::min(last + 1, cleared + kClearStep);
        std::fill(prices + cleared, prices + to, kInfinity);
        cleared = to;
      }
      // Skipped positions leave some nodes unreached.
      if (prices[i] == kInfinity) continue;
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
      uint32_t recentLen[4] = {};
      // A copy of `l` bytes at the recent distance `k`, in its cheapest form.
      auto relaxRecent = [&](uint32_t k, uint32_t l) {
        if (k == 0 && l == node.state.repeatLength) {
          relax(i + l, base + prices_.RepeatLast(), i, LzToken::RepeatLast());
        } else {
          relax(i + l, base + prices_.Recent(k, l), i, LzToken::Recent(k, l));
        }
      };
      for (uint32_t k = afterCopy ? 1 : 0; k < 4; ++k) {
        uint32_t d = node.state.recent[k];
        if (d == 0 || d > p || d > LzMatchFinder::kMaxDistance) continue;
        recentLen[k] = finder_.MatchLength(p, d, maxLength);
        longest = std::max(longest, recentLen[k]);
      }
      uint32_t count = 0;
      if (i >= searchFrom) {
        finder_.PrefetchCandidates(p + kPrefetchAhead);
        count = finder_.FindMatches(p, maxLength, m);
        if (count > 0 && m[count - 1].length >= params_.holdLength) {
          searchFrom = i + m[count - 1].length - params_.holdLength + 1;
          heldCount = count;
          std::copy(m, m + count, held);
        }
      } else {
        // Inside a long match the distances found at its start still hold
        // (their bytes are in cache); measure them again instead of searching.
        uint32_t best = 2;
        for (uint32_t j = 0; j < heldCount; ++j) {
          uint32_t d = held[j].distance;
          uint32_t len = finder_.MatchLength(p, d, maxLength);
          if (len > best && len >= MinMatchLength(d)) {
            best = len;
            m[count++] = {len, d};
          }
        }
      }
      if (count > 0) longest = std::max(longest, m[count - 1].length);
      // A long copy is taken as it is: the window ends where it ends. With
      // takeNice no shorter length of any copy here is weighed either.
      bool take = longest >= finder_.niceLength && (params_.takeNice || i + longest > target);
      if (take && params_.takeNice) {
        for (uint32_t k = 0; k < 4; ++k) {
          if (recentLen[k] == longest) relaxRecent(k, longest);
        }
        if (count > 0 && m[count - 1].length == longest) {
          uint32_t d = m[count - 1].distance;
          relax(i + longest, base + prices_.Match(longest, d), i, LzToken::Match(longest, d));
        }
        target = i + longest;
        break;
      }
      for (uint32_t k = 0; k < 4; ++k) {
        for (uint32_t l = 2; l <= recentLen[k]; ++l) relaxRecent(k, l);
      }
      uint32_t from = 3;
      for (uint32_t j = 0; j < count; ++j) {
        uint32_t d = m[j].distance;
        uint32_t top = m[j].length;
        uint32_t dp = base + prices_.Distance(d);
        uint32_t adj = (d >= kLongDistance1) + (d >= kLongDistance2);
        // Indexed from the table's start: a pointer moved before it is undefined.
        const uint32_t* lp = prices_.matchLength;
        for (uint32_t l = std::max(from, 3 + adj); l <= top; ++l) {
          uint32_t price = dp + lp[l - 3 - adj];
          if (price < prices[i + l]) {
            prices[i + l] = price;
            nodes_[i + l].from = i;
            nodes_[i + l].token = LzToken::Match(l, d);
          }
        }
        from = m[j].length + 1;
      }
      // Two- and three-byte copies at short distances, which the hashes of
      // four and more bytes do not see.
      uint32_t d2 = finder_.NearPair(p);
      if (d2 != 0) relax(i + 2, base + prices_.Short(d2), i, LzToken::Short(d2));
      if (maxLength >= 3) {
        uint32_t d = finder_.NearTriple(p);
        if (d != 0 && d < kLongDistance1 && (count == 0 || m[0].distance > d)) {
          uint32_t len = finder_.MatchLength(p, d, count == 0 ? maxLength : 3);
          for (uint32_t l = 3; l <= len; ++l) {
            relax(i + l, base + prices_.Match(l, d), i, LzToken::Match(l, d));
          }
        }
      }
      if (take) {
        target = i + longest;
        break;
      }
      if (params_.skipLength != 0 && longest >= params_.skipLength && longest < maxLength) {
        // Parse the next few positions, which may start a better copy, and
        // then go on just before the end of this copy, or of a shorter one
        // found at those next positions.
        uint32_t copyEnd = i + longest - 1;
        if (i < skipFrom) {
          resume = std::min(resume, copyEnd);
        } else {
          skipFrom = i + 1 + kSkipLookahead;
          resume = copyEnd;
        }
      }
    }
    // Every node up to the longest copy from a parsed one is reached, but the
    // window's end may lie on one that was only passed over.
    while (target < last && prices[target] == kInfinity) ++target;
    // Walk the cheapest path back and emit it.
    path.clear();
    for (uint32_t i = target; i > 0; i = nodes_[i].from) path.push_back(nodes_[i].token);
    for (auto t = path.rbegin(); t != path.rend(); ++t) Push(*t);
    pos += target;
    sinceRefresh += target;
    if (sinceRefresh >= kPriceRefresh) {
      RefreshPrices();
      sinceRefresh = 0;
    }
  }
}

void LzEncoder::CountNewTokens() {
  size_t n = tokens_.size() - countedTokens_;
  LzBlockWriter::CountSymbols(tokens_.data() + countedTokens_, n, spanCounts_.symbols);
  spanCounts_.tokens += static_cast<uint32_t>(n);
  countedTokens_ = tokens_.size();
}

void LzEncoder::RefreshPrices() {
  CountNewTokens();
  if (spanCounts_.tokens + lastSpanCounts_.tokens < kPriceMinTokens) return;
  LzBlockWriter::Freqs f;
  LzBlockWriter::AddFreqs(spanCounts_.symbols, lastSpanCounts_.symbols, f);
  lastSpanCounts_ = spanCounts_;
  spanCounts_ = {};
  f[0][256]++;
  uint8_t lengths[404];
  LzBlockWriter::CodeLengths(f, lengths);
  prices_.Update(lengths, f[0]);
}

void LzEncoder::FlushTokens(bool final) {
  // Greedy block splitting: a segment joins the running block unless coding
  // it with its own tables saves more than a new header costs.
  constexpr uint64_t kHeaderBits = 800;
  size_t keep = final ? tokens_.size() : tokens_.size() / kSegmentTokens * kSegmentTokens;
  if (keep == 0 && !final) return;
  CountNewTokens();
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
    LzBlockWriter::AddFreqs(block, seg, merged);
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
    if (tokenLog_ != nullptr && !out.empty()) tokenLog_->push_back(std::move(out));
  }
  tokens_.erase(tokens_.begin(), tokens_.begin() + keep);
  countedTokens_ -= keep;
}

void LzEncoder::Begin(bool solidContinue, std::vector<uint8_t>& out) {
  bool solid = solidContinue && started_;
  if (!solid) {
    finder_.Reset();
    state_ = CopyState();
    prices_.SetDefaults();
    spanCounts_ = lastSpanCounts_ = {};
    writer_.filterRecords.clear();
  }
  started_ = true;
  writer_.BeginEntry(solid, out);
  tokens_.clear();
  countedTokens_ = 0;
  pos_ = finder_.Size();
}

void LzEncoder::Feed(const uint8_t* data, size_t size, bool last) {
  size_t fed = 0;
  while (fed < size) {
    size_t n = std::min(kChunk, size - fed);
    pos_ -= finder_.Append(data + fed, n);
    fed += n;
    // Leave a match's worth of lookahead for the next chunk unless this is
    // the last one.
    uint32_t end = finder_.Size();
    uint32_t stop = end;
    if (fed < size || !last) stop = end - std::min(end - pos_, LzMatchFinder::kMaxMatch);
    if (params_.optimal) {
      ParseOptimal(pos_, stop, end);
    } else {
      ParseLazy(pos_, stop, end);
    }
    FlushTokens(false);
    work::Advance(n);
  }
  if (last && pos_ < finder_.Size()) {
    uint32_t end = finder_.Size();
    if (params_.optimal) {
      ParseOptimal(pos_, end, end);
    } else {
      ParseLazy(pos_, end, end);
    }
  }
}

void LzEncoder::Prime(const uint8_t* history, size_t size) {
  finder_.Append(history, size);
  finder_.InsertUpTo(finder_.Size());
  pos_ = finder_.Size();
}

void LzEncoder::AddFilterRecord(std::vector<uint8_t> framed) {
  tokens_.push_back(LzToken::Filter(static_cast<uint32_t>(writer_.filterRecords.size())));
  writer_.filterRecords.push_back(std::move(framed));
}

void LzEncoder::Finish(bool keepTables) {
  FlushTokens(true);
  writer_.EndEntry(keepTables);
}

void LzEncoder::Encode(const uint8_t* data, size_t size, bool solidContinue,
                       std::vector<uint8_t>& out) {
  Begin(solidContinue, out);
  Feed(data, size, true);
  Finish(true);
}

}  // namespace zeq
