// Bytecode the writer stores for the standard filters: exactly the length and
// CRC-32 that readers recognise, with a valid checksum byte.
#pragma once

#include <cstdint>
#include <vector>

#include "decode/standard_filters.h"

namespace zeq {

// Empty for an unknown kind.
std::vector<uint8_t> StandardFilterBytecode(StandardFilterKind kind);

// Chooses the bits at freeBits (bit k is bit 7 - k % 8 of byte k / 8) so that
// the CRC-32 of code is crc while byte 0 stays the XOR of the others. Byte 0
// must not hold a free bit. False when the free bits cannot reach the CRC.
bool SolveBytecodeCrc(std::vector<uint8_t>& code, const std::vector<uint32_t>& freeBits,
                      uint32_t crc);

}  // namespace zeq
