/*
 * Turns LZ tokens into Huffman-coded blocks over four code tables. Per entry, BeginEntry binds the
 * output and Write splits the tokens at NewTables markers into segments. EndEntry or
 * EndBlockForNewHeader then closes the last block and releases the bit writer. Each segment either
 * reuses the previous entry's kept tables or writes a header whose lengths are coded fresh or as
 * deltas against previousLengths_. needHeader_, inBlock_, tablesValid_ and lowDistLast_ carry that
 * state between calls. CountSymbols, CodedSymbolBits and EstimateBlockBits only estimate sizes and
 * write nothing.
 */
#include "zeqpack/lib/lz/lz_block_writer.h"

#include <algorithm>
#include <cstring>

#include "decode/lz_tables.h"
#include "zeqpack/lib/lz/huffman_builder.h"
#include "zeqpack/lib/lz/lz_slots.h"

namespace zeq {

namespace {

// The four tables hold main symbols, distance slots, low four distance bits and recent-match
// lengths. Their lengths sit one after another in a 404-entry array at these offsets.
constexpr uint32_t kTableSizes[4] = {299, 60, 17, 28};
constexpr uint32_t kTableOffsets[4] = {0, 299, 359, 376};
constexpr uint32_t kMaxCodeLength = 15;

uint32_t DistSlot(uint32_t offset) {
  return DistSlotOf(offset);
}

// Slots above 9 split their extra bits: the high part goes raw and the low four bits are coded
// through table 2.
bool IsFarSlot(uint32_t distance) {
  return distance >= 1 && DistSlot(distance - 1) > 9;
}

// One element of the coded length list: a length-code symbol and its raw bits.
struct LengthItem {
  uint8_t symbol;
  uint8_t bits;
  uint8_t extra;
};

// Symbols 0 to 15 are the delta (L - prev) mod 16, e.g. 3 after 5 gives 14. Symbols 16 and 17
// repeat the previous length 3-10 or 11-138 times, with 3 or 7 raw bits. Symbols 18 and 19 are
// zero runs of the same sizes, so five zeros give {18, 3, 2}.
void LengthSequence(const uint8_t* lengths, const uint8_t* prev, std::vector<LengthItem>& out) {
  out.clear();
  for (uint32_t i = 0; i < 404;) {
    uint32_t L = lengths[i];
    uint32_t run = 1;
    if (L == 0) {
      while (i + run < 404 && lengths[i + run] == 0 && run < 138) ++run;
      if (run >= 3) {
        if (run <= 10) {
          out.push_back({18, 3, static_cast<uint8_t>(run - 3)});
        } else {
          out.push_back({19, 7, static_cast<uint8_t>(run - 11)});
        }
        i += run;
        continue;
      }
      // Runs of one or two zeros fall through to the cases below, one length at a time.
      run = 1;
    }
    if (i > 0 && L == lengths[i - 1] && (prev[i] != L || L == 0)) {
      // A run of the previous length, worth it where deltas are not zero.
      run = 0;
      while (i + run < 404 && lengths[i + run] == L && run < 138) ++run;
      if (run >= 3) {
        if (run <= 10) {
          out.push_back({16, 3, static_cast<uint8_t>(run - 3)});
        } else {
          out.push_back({17, 7, static_cast<uint8_t>(run - 11)});
        }
        i += run;
        continue;
      }
    }
    out.push_back({static_cast<uint8_t>((L - prev[i]) & 15), 0, 0});
    ++i;
  }
}

// Canonical codes as the decoder assigns them: by length, then by symbol.
void CanonicalCodes(const uint8_t* lengths, uint32_t count, uint16_t* codes) {
  // perLength[0] is cleared so unused symbols take no code space, and next[L] is the first code of
  // length L. Example: lengths 1, 2, 2 give codes 0, 10, 11. Entries with zero length are left
  // untouched.
  uint32_t perLength[16] = {};
  for (uint32_t i = 0; i < count; ++i) perLength[lengths[i]]++;
  perLength[0] = 0;
  uint32_t next[16];
  uint32_t code = 0;
  for (uint32_t L = 1; L < 16; ++L) {
    code = (code + perLength[L - 1]) << 1;
    next[L] = code;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (lengths[i] != 0) codes[i] = static_cast<uint16_t>(next[lengths[i]]++);
  }
}

}  // namespace

// A non-solid entry forgets the previous lengths and tables. A solid entry needs a header only if
// the last entry did not keep its tables.
void LzBlockWriter::BeginEntry(bool solid, std::vector<uint8_t>& out) {
  bits_.emplace(out);
  if (!solid) {
    std::memset(previousLengths_, 0, sizeof(previousLengths_));
    tablesValid_ = false;
    lowDistLast_ = 0;
  }
  needHeader_ = !solid || !tablesValid_;
  inBlock_ = false;
}

// Maps tokens to table symbols plus raw extra bits, in write order, and counts symbol frequencies.
// lowDistStart is the low part that the repeat logic compares against first.
void LzBlockWriter::Symbolize(const LzToken* tokens, size_t count, int32_t lowDistStart,
                              Symbolized& s) const {
  // Low parts of the far matches, for the repeat code that covers 16 of them.
  std::vector<uint8_t> farLows;
  // Far-match low parts are gathered first so the repeat decision can look ahead over the next 15
  // far matches.
  for (size_t t = 0; t < count; ++t) {
    if (tokens[t].kind == LzTokenKind::Match && IsFarSlot(tokens[t].value)) {
      uint32_t offset = tokens[t].value - 1;
      farLows.push_back(static_cast<uint8_t>((offset - kDistSlots.base[DistSlot(offset)]) & 15));
    }
  }
  s.items.clear();
  s.items.reserve(count * 2);
  std::memset(s.freqs, 0, sizeof(s.freqs));
  auto put = [&](uint8_t table, uint32_t symbol, uint32_t bits, uint32_t extra) {
    s.items.push_back({table, static_cast<uint8_t>(bits), static_cast<uint16_t>(symbol), extra});
    s.freqs[table][symbol]++;
  };
  int32_t lowLast = lowDistStart;
  int32_t lowRepeats = 0;
  size_t farIndex = 0;
  for (size_t t = 0; t < count; ++t) {
    const LzToken& tok = tokens[t];
    switch (tok.kind) {
      case LzTokenKind::Literal:
        put(0, tok.value, 0, 0);
        break;
      case LzTokenKind::RepeatLast:
        put(0, 258, 0, 0);
        break;
      case LzTokenKind::Recent: {
        // Recent lengths are coded from 2, matches from 3.
        uint32_t coded = tok.length - 2u;
        uint32_t j = kLengthSlotTable.slot[coded];
        put(0, 259 + tok.slot, 0, 0);
        put(3, j, kLengthExtra[j], coded - kLengthBase[j]);
        break;
      }
      case LzTokenKind::Short: {
        uint32_t offset = tok.value - 1;
        // k ends at the largest short-distance slot whose base does not exceed offset.
        uint32_t k = 7;
        while (kShortDistBase[k] > offset) --k;
        put(0, 263 + k, kShortDistExtra[k], offset - kShortDistBase[k]);
        break;
      }
      case LzTokenKind::Match: {
        uint32_t distance = tok.value;
        uint32_t coded = tok.length - 3u;
        // Each long-distance threshold passed takes one more off, e.g. length 5 past
        // kLongDistance1 only is coded as 1.
        if (distance >= kLongDistance1) coded--;
        if (distance >= kLongDistance2) coded--;
        uint32_t i = kLengthSlotTable.slot[coded];
        put(0, 271 + i, kLengthExtra[i], coded - kLengthBase[i]);
        uint32_t offset = distance - 1;
        uint32_t d = DistSlot(offset);
        uint32_t b = kDistSlots.extra[d];
        uint32_t rest = offset - kDistSlots.base[d];
        if (d <= 9) {
          put(1, d, b, rest);
          break;
        }
        put(1, d, b - 4, rest >> 4);
        int32_t low = static_cast<int32_t>(rest & 15);
        if (lowRepeats > 0) {
          lowRepeats--;  // the decoder supplies lowLast; the token guarantees it matches
        } else if (low == lowLast && farIndex + 15 < farLows.size() &&
                   std::all_of(farLows.begin() + farIndex + 1, farLows.begin() + farIndex + 16,
                               [&](uint8_t v) { return v == low; })) {
          // Symbol 16 stands for this low part and the next 15 far ones, all equal to lowLast, so
          // those 15 write nothing in table 2.
          put(2, 16, 0, 0);
          lowRepeats = 15;
        } else {
          put(2, static_cast<uint32_t>(low), 0, 0);
          lowLast = low;
        }
        farIndex++;
        break;
      }
      case LzTokenKind::Filter:
        put(0, 257, 0, 0);
        // Filter record bytes go out as raw 8-bit items in pseudo-table 4 and are not counted in
        // the frequencies.
        for (uint8_t b : filterRecords[tok.value]) s.items.push_back({4, 8, 0, b});
        break;
      case LzTokenKind::NewTables:
        break;
    }
  }
  s.freqs[0][256]++;  // the end-of-block code that closes this block
}

// Each table gets lengths of at most 15 at its offset in the 404-entry array.
void LzBlockWriter::CodeLengths(const Freqs& freqs, uint8_t* lengths) {
  for (uint32_t t = 0; t < 4; ++t) {
    BuildCodeLengths(freqs[t], kTableSizes[t], kMaxCodeLength, lengths + kTableOffsets[t]);
  }
}

// Sums all 299 entries of every table, including those past a smaller table's size.
void LzBlockWriter::AddFreqs(const Freqs& a, const Freqs& b, Freqs& sum) {
  for (uint32_t t = 0; t < 4; ++t) {
    for (uint32_t k = 0; k < 299; ++k) sum[t][k] = a[t][k] + b[t][k];
  }
}

// Estimates a header as 2 flag bits, a flat 4 bits for each of the 20 length-code lengths, the raw
// run bits and the coded length symbols. WriteHeader's zero runs and the extra nibble after a 15
// are not counted.
uint64_t LzBlockWriter::HeaderBits(const uint8_t* lengths, bool fresh) const {
  static const uint8_t kZeros[404] = {};
  std::vector<LengthItem> seq;
  LengthSequence(lengths, fresh ? kZeros : previousLengths_, seq);
  uint32_t freqs[20] = {};
  uint64_t bits = 2 + 20 * 4;
  for (const LengthItem& it : seq) {
    freqs[it.symbol]++;
    bits += it.bits;
  }
  uint8_t codeLengths[20];
  BuildCodeLengths(freqs, 20, 15, codeLengths);
  return bits + CodedBits(freqs, codeLengths, 20);
}

void LzBlockWriter::WriteHeader(const uint8_t* lengths, HeaderMode mode) {
  bool fresh;
  if (mode == HeaderMode::Auto) {
    // Auto compares both encodings and prefers fresh on a tie.
    fresh = HeaderBits(lengths, true) <= HeaderBits(lengths, false);
  } else {
    fresh = mode == HeaderMode::Fresh;
  }
  static const uint8_t kZeros[404] = {};
  std::vector<LengthItem> seq;
  LengthSequence(lengths, fresh ? kZeros : previousLengths_, seq);
  uint32_t freqs[20] = {};
  for (const LengthItem& it : seq) freqs[it.symbol]++;
  uint8_t codeLengths[20];
  BuildCodeLengths(freqs, 20, 15, codeLengths);
  uint16_t codes[20] = {};
  CanonicalCodes(codeLengths, 20, codes);

  LzBitWriter& w = *bits_;
  w.AlignToByte();
  w.Put(fresh ? 0 : 1, 2);  // not PPM; keep previous lengths
  // Length-code lengths go as 4-bit values with 15 as an escape. A following 0 means a real 15,
  // and n means a run of n + 2 zeros (3 to 17), so five zeros write 15, 3.
  for (uint32_t i = 0; i < 20;) {
    uint32_t v = codeLengths[i];
    if (v == 0) {
      uint32_t run = 1;
      while (i + run < 20 && codeLengths[i + run] == 0 && run < 17) ++run;
      if (run >= 3) {
        w.Put(15, 4);
        w.Put(run - 2, 4);
        i += run;
        continue;
      }
    }
    w.Put(v, 4);
    if (v == 15) w.Put(0, 4);
    ++i;
  }
  for (const LengthItem& it : seq) {
    w.Put(codes[it.symbol], codeLengths[it.symbol]);
    w.Put(it.extra, it.bits);
    stats.lengthCodeUse[it.symbol]++;
  }
  (fresh ? stats.freshHeaders : stats.deltaHeaders)++;
  // These lengths become the base for the next delta header and for table reuse. lowDistLast_
  // restarts at 0 to match the 0 that Symbolize gets for new tables.
  std::memcpy(previousLengths_, lengths, 404);
  SetCodes(lengths);
  lowDistLast_ = 0;
}

// Fills lengths_ and per-table canonical codes_, which PutSymbol and WriteSegment code symbols
// with.
void LzBlockWriter::SetCodes(const uint8_t* lengths) {
  std::memcpy(lengths_, lengths, 404);
  for (uint32_t t = 0; t < 4; ++t) {
    CanonicalCodes(lengths + kTableOffsets[t], kTableSizes[t], codes_ + kTableOffsets[t]);
  }
}

void LzBlockWriter::PutSymbol(uint32_t table, uint32_t symbol) {
  uint32_t i = kTableOffsets[table] + symbol;
  bits_->Put(codes_[i], lengths_[i]);
}

void LzBlockWriter::WriteSegment(const LzToken* tokens, size_t count, bool newTables,
                                 HeaderMode mode, bool allowReuse) {
  Symbolized s;
  uint8_t lengths[404];
  bool reuse = false;
  // Reuse is tried only at the start of an entry whose predecessor kept its tables, with no
  // NewTables marker. The old cost counts symbol bits only, while the new cost adds the header
  // plus 16 bits, and a tie keeps the old tables. Reuse symbolizes from lowDistLast_, new tables
  // from 0.
  if (!needHeader_ && !inBlock_ && !newTables && allowReuse) {
    // The previous entry's tables are still valid: keep them when every
    // symbol has a code there and they cost less than a new header.
    Symbolize(tokens, count, lowDistLast_, s);
    uint8_t old[404];
    std::memcpy(old, previousLengths_, 404);
    bool coded = true;
    uint64_t oldBits = 0;
    for (uint32_t t = 0; t < 4 && coded; ++t) {
      for (uint32_t k = 0; k < kTableSizes[t]; ++k) {
        uint32_t f = s.freqs[t][k];
        // A used symbol with no code in the old tables rules reuse out.
        if (f != 0 && old[kTableOffsets[t] + k] == 0) coded = false;
        oldBits += uint64_t{f} * old[kTableOffsets[t] + k];
      }
    }
    if (coded) {
      Symbolized fresh;
      Symbolize(tokens, count, 0, fresh);
      CodeLengths(fresh.freqs, lengths);
      uint64_t newBits = 16 + HeaderBits(lengths, false);
      for (uint32_t t = 0; t < 4; ++t) {
        newBits += CodedBits(fresh.freqs[t], lengths + kTableOffsets[t], kTableSizes[t]);
      }
      reuse = oldBits <= newBits;
      if (!reuse) s = std::move(fresh);
    } else {
      Symbolize(tokens, count, 0, s);
      CodeLengths(s.freqs, lengths);
    }
  } else {
    Symbolize(tokens, count, 0, s);
    CodeLengths(s.freqs, lengths);
  }

  if (reuse) {
    SetCodes(previousLengths_);
    stats.reusedTables++;
  } else {
    // With no header owed, the open block or the kept tables must first be closed by end-of-block
    // and a 1 bit announcing tables. SetCodes makes that end-of-block use the old code.
    if (!needHeader_) {
      // End the running block (or the previous entry's tables) and announce
      // new tables.
      if (!inBlock_) SetCodes(previousLengths_);
      PutSymbol(0, 256);
      bits_->Put(1, 1);
    }
    WriteHeader(lengths, mode);
    stats.blocks++;
  }
  // Later segments of this entry find a block open and close it before their new header.
  needHeader_ = false;
  inBlock_ = true;

  LzBitWriter& w = *bits_;
  for (const Item& it : s.items) {
    if (it.table == 4) {  // raw bits only
      w.Put(it.extra, it.bits);
      continue;
    }
    uint32_t i = kTableOffsets[it.table] + it.symbol;
    w.Put(codes_[i], lengths_[i]);
    w.Put(it.extra, it.bits);
    // lowDistLast_ follows the last explicit low part so a later reuse decision starts from the
    // same value. Repeat codes leave it unchanged.
    if (it.table == 2) {
      if (it.symbol == 16) {
        stats.lowDistRepeatCodes++;
      } else {
        lowDistLast_ = it.symbol;
      }
    }
  }
}

// Each NewTables marker's slot picks the header mode for the segment after it, and the first
// segment uses firstHeaderMode. Example: Literal, NewTables(fresh), Literal writes one segment,
// then another with a fresh header.
void LzBlockWriter::Write(const LzToken* tokens, size_t count, bool allowReuse) {
  size_t start = 0;
  bool newTables = false;
  HeaderMode mode = firstHeaderMode;
  for (size_t t = 0; t <= count; ++t) {
    if (t < count && tokens[t].kind != LzTokenKind::NewTables) continue;
    if (t > start || t == count || newTables) {
      // An empty segment is written only after a marker or when no block is open yet.
      if (t > start || !inBlock_ || newTables) {
        WriteSegment(tokens + start, t - start, newTables, mode, allowReuse);
      }
    }
    if (t < count) {
      newTables = true;
      mode = tokens[t].slot == kTablesFresh   ? HeaderMode::Fresh
             : tokens[t].slot == kTablesDelta ? HeaderMode::Delta
                                              : HeaderMode::Auto;
    }
    start = t + 1;
  }
}

// Writes an empty segment first if nothing was written, then end-of-block, a 0 bit for no new
// tables and a bit that is 0 when tables are kept. The bit writer is released, so BeginEntry must
// come before further writes.
void LzBlockWriter::EndEntry(bool keepTables) {
  if (!inBlock_) WriteSegment(nullptr, 0, false, firstHeaderMode, true);
  PutSymbol(0, 256);
  bits_->Put(0, 1);
  bits_->Put(keepTables ? 0 : 1, 1);
  bits_->AlignToByte();
  tablesValid_ = keepTables;
  inBlock_ = false;
  bits_.reset();
}

// Like EndEntry, but the 1 bit announces new tables. The tables count as invalid, so the next
// entry writes a header even when solid.
void LzBlockWriter::EndBlockForNewHeader() {
  if (!inBlock_) WriteSegment(nullptr, 0, false, firstHeaderMode, true);
  PutSymbol(0, 256);
  bits_->Put(1, 1);
  bits_->AlignToByte();
  tablesValid_ = false;
  inBlock_ = false;
  bits_.reset();
}

// Writes the same end-of-block and new-tables bit from main-table lengths alone, into a separate
// buffer, leaving the writer's state untouched.
void LzBlockWriter::WriteNewHeaderCode(const uint8_t* lengths, std::vector<uint8_t>& out) {
  uint16_t codes[299] = {};
  CanonicalCodes(lengths, 299, codes);
  LzBitWriter w(out);
  w.Put(codes[256], lengths[256]);
  w.Put(1, 1);
  w.AlignToByte();
}

// Adds to freqs without clearing them. Unlike Symbolize, it counts a low part for every far match,
// no repeat code and no end-of-block.
void LzBlockWriter::CountSymbols(const LzToken* tokens, size_t count, Freqs& freqs) {
  for (size_t t = 0; t < count; ++t) {
    const LzToken& tok = tokens[t];
    switch (tok.kind) {
      case LzTokenKind::Literal:
        freqs[0][tok.value]++;
        break;
      case LzTokenKind::RepeatLast:
        freqs[0][258]++;
        break;
      case LzTokenKind::Recent:
        freqs[0][259 + tok.slot]++;
        freqs[3][kLengthSlotTable.slot[tok.length - 2u]]++;
        break;
      case LzTokenKind::Short: {
        uint32_t k = 7;
        while (kShortDistBase[k] > tok.value - 1) --k;
        freqs[0][263 + k]++;
        break;
      }
      case LzTokenKind::Match: {
        uint32_t coded = tok.length - 3u;
        if (tok.value >= kLongDistance1) coded--;
        if (tok.value >= kLongDistance2) coded--;
        freqs[0][271 + kLengthSlotTable.slot[coded]]++;
        uint32_t offset = tok.value - 1;
        uint32_t d = DistSlot(offset);
        freqs[1][d]++;
        if (d > 9) freqs[2][(offset - kDistSlots.base[d]) & 15]++;
        break;
      }
      case LzTokenKind::Filter:
        freqs[0][257]++;
        break;
      case LzTokenKind::NewTables:
        break;
    }
  }
}

// Counts symbol bits only, with fresh lengths per table; raw extra bits and the header are not
// included.
uint64_t LzBlockWriter::CodedSymbolBits(const Freqs& freqs) {
  uint64_t bits = 0;
  uint8_t lengths[299];
  for (uint32_t t = 0; t < 4; ++t) {
    BuildCodeLengths(freqs[t], kTableSizes[t], kMaxCodeLength, lengths);
    bits += CodedBits(freqs[t], lengths, kTableSizes[t]);
  }
  return bits;
}

uint64_t LzBlockWriter::EstimateBlockBits(const LzToken* tokens, size_t count) const {
  Symbolized s;
  Symbolize(tokens, count, 0, s);
  uint8_t lengths[404];
  CodeLengths(s.freqs, lengths);
  // Takes the cheaper of the two header forms plus 16 bits, then adds the symbol bits and every
  // item's raw bits.
  uint64_t bits = std::min(HeaderBits(lengths, true), HeaderBits(lengths, false)) + 16;
  for (uint32_t t = 0; t < 4; ++t) {
    bits += CodedBits(s.freqs[t], lengths + kTableOffsets[t], kTableSizes[t]);
  }
  for (const Item& it : s.items) bits += it.bits;
  return bits;  // raw-only items count through their bits as well
}

}  // namespace zeq
