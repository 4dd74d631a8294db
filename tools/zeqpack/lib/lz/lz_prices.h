// Estimated bit costs of the code forms, taken from the code lengths of the
// last block written, for the parsers' choices.
#pragma once

#include <cstdint>

#include "decode/lz_tables.h"
#include "zeqpack/lib/lz/lz_slots.h"

namespace zeq {

struct LzPrices {
  uint32_t literal[256];
  uint32_t main[299];
  uint32_t dist[60];
  uint32_t low[17];
  uint32_t repLen[28];
  uint32_t averageLiteral;
  // Derived: by coded length value of the Match form, and by length - 2 of
  // each recent distance form.
  uint32_t matchLength[256];
  uint32_t recentLength[4][256];
  // By distance 1..256 of the short form: the parse prices one at nearly
  // every position.
  uint32_t shortDistance[257];

  LzPrices() { SetDefaults(); }

  void SetDefaults() {
    for (uint32_t& p : literal) p = 8;
    for (uint32_t& p : main) p = 8;
    for (uint32_t s = 271; s < 299; ++s) main[s] = 9;
    for (uint32_t s = 258; s < 263; ++s) main[s] = 7;
    for (uint32_t& p : dist) p = 6;
    for (uint32_t& p : low) p = 4;
    for (uint32_t& p : repLen) p = 4;
    averageLiteral = 8;
    Derive();
  }

  // From 404 code lengths; symbols without a code are priced as rare ones.
  // The average literal is weighted by `literalFreqs`.
  void Update(const uint8_t* lengths, const uint32_t* literalFreqs) {
    auto price = [](uint8_t len, uint32_t unused) { return len != 0 ? uint32_t{len} : unused; };
    uint64_t sum = 0, count = 0;
    for (uint32_t i = 0; i < 299; ++i) main[i] = price(lengths[i], 13);
    for (uint32_t i = 0; i < 256; ++i) {
      literal[i] = main[i];
      sum += uint64_t{literalFreqs[i]} * main[i];
      count += literalFreqs[i];
    }
    for (uint32_t i = 0; i < 60; ++i) dist[i] = price(lengths[299 + i], 9);
    for (uint32_t i = 0; i < 17; ++i) low[i] = price(lengths[359 + i], 6);
    for (uint32_t i = 0; i < 28; ++i) repLen[i] = price(lengths[376 + i], 8);
    averageLiteral = count != 0 ? static_cast<uint32_t>(sum / count) : 8;
    Derive();
  }

  void Derive() {
    for (uint32_t v = 0; v < 256; ++v) {
      uint32_t slot = LengthSlotOf(v);
      matchLength[v] = main[271 + slot] + kLengthExtra[slot];
      for (uint32_t k = 0; k < 4; ++k) {
        recentLength[k][v] = main[259 + k] + repLen[slot] + kLengthExtra[slot];
      }
    }
    shortDistance[0] = 0;
    for (uint32_t d = 1; d <= 256; ++d) {
      uint32_t k = ShortSlotOf(d);
      shortDistance[d] = main[263 + k] + kShortDistExtra[k];
    }
  }

  // The distance part of a Match-form copy.
  uint32_t Distance(uint32_t distance) const {
    uint32_t offset = distance - 1;
    uint32_t d = DistSlotOf(offset);
    uint32_t b = kDistSlots.extra[d];
    if (d > 9) return dist[d] + (b - 4) + low[(offset - kDistSlots.base[d]) & 15];
    return dist[d] + b;
  }
  uint32_t Match(uint32_t length, uint32_t distance) const {
    return matchLength[CodedMatchLength(length, distance)] + Distance(distance);
  }
  uint32_t Recent(uint32_t index, uint32_t length) const { return recentLength[index][length - 2]; }
  uint32_t RepeatLast() const { return main[258]; }
  uint32_t Short(uint32_t distance) const { return shortDistance[distance]; }
};

}  // namespace zeq
