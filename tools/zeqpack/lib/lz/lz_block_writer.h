// Writes tokens as LZ blocks: per block four prefix codes sent as (delta)
// code lengths, then the coded symbols; entries end with the end-of-block
// code. Keeps the coding state a decoder would carry between blocks and
// across solid entries.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "zeqpack/lib/lz/lz_bit_writer.h"
#include "zeqpack/lib/lz/lz_tokens.h"

namespace zeq {

class LzBlockWriter {
 public:
  enum class HeaderMode : uint8_t { Auto, Fresh, Delta };

  // What was written, for tests that must see every construct used.
  struct Stats {
    uint64_t lengthCodeUse[20] = {};
    uint64_t lowDistRepeatCodes = 0;
    uint64_t freshHeaders = 0;
    uint64_t deltaHeaders = 0;
    uint64_t reusedTables = 0;
    uint64_t blocks = 0;
  };

  // Starts an entry; a non-solid one forgets all state.
  void BeginEntry(bool solid, std::vector<uint8_t>& out);

  // Writes tokens; NewTables tokens end the current block and start the next
  // with the lengths mode of their slot.
  // The first block of a solid entry may continue with the previous tables
  // when `allowReuse` and they code it more cheaply.
  void Write(const LzToken* tokens, size_t count, bool allowReuse = true);

  // Ends the entry. With `keepTables` a following solid entry continues with
  // the current tables; otherwise it starts with a block header.
  void EndEntry(bool keepTables);

  // Ends the running block with the code that announces a new block header
  // (of either kind, LZ or PPM) instead of ending the entry. The output is
  // byte-aligned after it and the writer's entry is over; a decoder that
  // reads the header starts a new block.
  void EndBlockForNewHeader();

  // The same code for a block this writer did not write: the decoder holds
  // `lengths` (404, header order) as its tables and decodes symbols at the
  // current position of `out`, which must be byte-aligned.
  static void WriteNewHeaderCode(const uint8_t* lengths, std::vector<uint8_t>& out);

  // Estimated bits of coding `tokens` (no NewTables inside) as one block with
  // its own header.
  uint64_t EstimateBlockBits(const LzToken* tokens, size_t count) const;

  // Symbol frequencies of tokens in the four codes (main, distance, low
  // distance, repeat length), for block splitting.
  using Freqs = uint32_t[4][299];
  static void CountSymbols(const LzToken* tokens, size_t count, Freqs& freqs);
  // Bits of coding `freqs` with codes built for them (raw bits excluded).
  static uint64_t CodedSymbolBits(const Freqs& freqs);
  // Length-limited code lengths built for `freqs` (404, in header order).
  static void CodeLengths(const Freqs& freqs, uint8_t* lengths);
  // sum = a + b, code by code and symbol by symbol.
  static void AddFreqs(const Freqs& a, const Freqs& b, Freqs& sum);

  // Code lengths of the active table set (404, in header order).
  const uint8_t* CurrentLengths() const { return lengths_; }

  HeaderMode firstHeaderMode = HeaderMode::Auto;
  // Framed filter records (flags byte, length bytes, body) that Filter
  // tokens name; written after the filter symbol byte by byte.
  std::vector<std::vector<uint8_t>> filterRecords;
  Stats stats;

 private:
  struct Item {
    uint8_t table;  // 0 main, 1 distance, 2 low distance, 3 repeat length, 4 raw bits only
    uint8_t bits;   // raw bits that follow the symbol
    uint16_t symbol;
    uint32_t extra;
  };
  struct Symbolized {
    std::vector<Item> items;
    uint32_t freqs[4][299] = {};
  };

  void Symbolize(const LzToken* tokens, size_t count, int32_t lowDistStart, Symbolized& s) const;
  uint64_t HeaderBits(const uint8_t* lengths, bool fresh) const;
  void WriteHeader(const uint8_t* lengths, HeaderMode mode);
  void WriteSegment(const LzToken* tokens, size_t count, bool newTables, HeaderMode mode,
                    bool allowReuse);
  void PutSymbol(uint32_t table, uint32_t symbol);
  void SetCodes(const uint8_t* lengths);

  std::optional<LzBitWriter> bits_;

  // Decoder-side state.
  uint8_t previousLengths_[404] = {};
  bool tablesValid_ = false;
  int32_t lowDistLast_ = 0;

  // Per entry.
  bool inBlock_ = false;     // a table set is active in this entry
  bool needHeader_ = false;  // the decoder reads a header before the first symbol

  // Codes of the active table set.
  uint16_t codes_[404] = {};
  uint8_t lengths_[404] = {};
};

}  // namespace zeq
