// Length-limited prefix code construction from symbol frequencies.
#pragma once

#include <cstdint>

namespace zeq {

// Fills lengths[0..count) with code lengths of at most maxLength for the
// given frequencies: 0 for unused symbols, 1 for a lone used symbol. The
// lengths form a complete code whenever two or more symbols are used.
void BuildCodeLengths(const uint32_t* freqs, uint32_t count, uint32_t maxLength, uint8_t* lengths);

// Bits needed to code the frequencies with the given lengths.
uint64_t CodedBits(const uint32_t* freqs, const uint8_t* lengths, uint32_t count);

}  // namespace zeq
