// Forward transforms of the standard filters: each produces the region bytes
// that the matching filter turns back into the original data. Region sizes
// must stay below the filter's limit (0x3C000 for the in-place kinds, 0x1E000
// for the others) for the filter to act.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeq {

// x86 call (and, with withJumps, jump) targets made absolute, in place.
// position is the output count before the region. False when some operand
// has no encoding the filter maps back; data is then partly transformed.
bool EncodeX86Targets(uint8_t* data, uint32_t size, uint32_t position, bool withJumps);

// Branch targets of 128-bit bundles made absolute, in place.
void EncodeIa64Branches(uint8_t* data, uint32_t size, uint32_t position);

// Per-channel byte deltas, channels stored one after the other.
std::vector<uint8_t> EncodeDelta(const uint8_t* data, uint32_t size, uint32_t channels);

// Rows of three-byte pixels: red and blue relative to green, then each byte
// against the left/upper prediction. width is the row length in bytes, red the
// offset of the first red byte. The reader predicts from bytes it has already
// produced only when width is a multiple of 3 and at least 6; other widths do
// not round-trip.
std::vector<uint8_t> EncodeRgb(const uint8_t* data, uint32_t size, uint32_t width, uint32_t red);

// Interleaved 8-bit audio channels against the adaptive predictor.
std::vector<uint8_t> EncodeAudio(const uint8_t* data, uint32_t size, uint32_t channels);

// Upper-case letters as escape 2 plus the lower-case letter; 2 as 2 2.
std::vector<uint8_t> EncodeUpperCase(const uint8_t* data, size_t size);

}  // namespace zeq
