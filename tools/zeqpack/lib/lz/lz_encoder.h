// LZ compressor producing the packed data of unpack version 29: levels 1..5
// (methods 0x31..0x35), solid continuation across entries.
#pragma once

#include <cstdint>
#include <vector>

#include "zeqpack/lib/lz/lz_block_writer.h"
#include "zeqpack/lib/lz/lz_match_finder.h"
#include "zeqpack/lib/lz/lz_prices.h"

namespace zeq {

class LzEncoder {
 public:
  static constexpr int kMinLevel = 1;
  static constexpr int kMaxLevel = 5;
  static constexpr int kDefaultLevel = 3;

  // How a level searches and parses.
  struct Params {
    uint32_t rowBits;     // 2^rowBits rows per hash in the match finder
    uint32_t ways4;       // positions kept and searched per four-byte hash (4..32)
    uint32_t ways8;       // and per eight-byte hash
    uint32_t niceLength;  // a match this long ends the search
    uint32_t lazySteps;   // lazy parse: positions looked ahead for a better copy
    bool optimal;         // price-optimal parse instead of the lazy one
    // Optimal parse: inside a match of at least this length the rows are not
    // searched again until this many bytes before its end.
    uint32_t holdLength;
    // Optimal parse: after a copy of at least this length the positions it
    // covers are not parsed, except the next kSkipLookahead ones and the one
    // before its end; 0 parses every position.
    uint32_t skipLength = 0;
    // Optimal parse: a copy of niceLength ends the window at once, and the
    // shorter lengths of the copies at its start are not weighed.
    bool takeNice = false;
    // Rows of the eight-byte hash as a power of two; 0: as many as rowBits.
    uint32_t rowBits8 = 0;
  };
  static constexpr uint32_t kSkipLookahead = 2;
  static Params ParamsForLevel(int level);

  explicit LzEncoder(int level = kDefaultLevel);
  explicit LzEncoder(const Params& params);

  // The method byte of entries written at `level` (0x31..0x35).
  static uint8_t MethodForLevel(int level) { return static_cast<uint8_t>(0x30 + level); }

  // Appends the packed data of one entry to `out`. With `solidContinue` the
  // entry continues the previous one's window, distances and tables.
  void Encode(const uint8_t* data, size_t size, bool solidContinue, std::vector<uint8_t>& out);

  // The same in steps, for data that comes in pieces with filter records
  // between them: Begin, then Feed (and AddFilterRecord) as often as needed,
  // then Finish. The history runs on across the pieces.
  void Begin(bool solidContinue, std::vector<uint8_t>& out);
  // `last`: no more data follows, so the parse may run to the end.
  void Feed(const uint8_t* data, size_t size, bool last);
  // Bytes fed but not parsed yet: a record added now is read by the decoder
  // this many bytes before the next piece's first byte.
  uint32_t Unparsed() const { return finder_.Size() - pos_; }
  // A framed filter record (flags byte, length bytes, body), placed in the
  // stream after the data parsed so far.
  void AddFilterRecord(std::vector<uint8_t> framed);
  // With `keepTables` a following solid entry may continue with the tables.
  void Finish(bool keepTables);

  // For coding a stream in parts side by side (lz_parts.h):
  // after Begin, `history` (at most the window) is known to the match finder
  // as bytes before the data, copied from but not coded;
  void Prime(const uint8_t* history, size_t size);
  // and each batch of tokens written goes to `log` as well, in the order
  // written (a batch starts new tables in any writer).
  void SetTokenLog(std::vector<std::vector<LzToken>>* log) { tokenLog_ = log; }

 private:
  using CopyState = LzCopyState;
  struct Choice {
    uint32_t length = 0;
    uint32_t distance = 0;
    int32_t recent = -1;  // index into the recent distances, -1 a match, -2 a short match
    int32_t gain = 0;
  };
  // One position of the optimal parse: the cheapest way found to reach it.
  struct Node {
    uint32_t from;  // node the path comes from
    LzToken token;  // the token that reaches this node
    CopyState state;
  };

  Choice Best(uint32_t pos, uint32_t end);
  void Emit(const Choice& c);
  void Push(const LzToken& t);
  void ParseLazy(uint32_t& pos, uint32_t stop, uint32_t end);
  void ParseOptimal(uint32_t& pos, uint32_t stop, uint32_t end);
  void FlushTokens(bool final);
  // Prices from the symbol counts of the latest tokens.
  void RefreshPrices();
  // Adds the tokens not counted yet to the counts of the current span.
  void CountNewTokens();

  // Symbol counts of the tokens of one span between price refreshes.
  struct SpanCounts {
    LzBlockWriter::Freqs symbols = {};
    uint32_t tokens = 0;
  };

  Params params_;
  LzMatchFinder finder_;
  LzBlockWriter writer_;
  LzPrices prices_;
  std::vector<LzToken> tokens_;
  size_t countedTokens_ = 0;  // tokens_ before this are in spanCounts_ or earlier
  SpanCounts spanCounts_;
  SpanCounts lastSpanCounts_;
  std::vector<Node> nodes_;
  std::vector<uint32_t> litSum_;  // literal prices summed from litBase_ on
  uint32_t litBase_ = 0;
  std::vector<uint32_t> price_;  // per node, kept apart: the hot part of the parse
  CopyState state_;
  uint32_t pos_ = 0;  // next position of the finder's history to parse
  std::vector<std::vector<LzToken>>* tokenLog_ = nullptr;
  bool started_ = false;
};

}  // namespace zeq
