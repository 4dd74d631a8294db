// Long repeats inside a PPM block: text that recurs whole (licence texts,
// copied headers) is sent as a match (escape, 4, distance, length) instead of
// through the model. A match of 32..287 bytes costs six model characters,
// far less than even a well-predicted run of characters, and the decoder
// copies its bytes without touching the model, which is also the fastest way
// to extract them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

class PpmEncoder;

// Codes `data` as literals and matches of at least `minLength` bytes whose
// source lies in `data` itself, no further back than the decoder's window
// holds. False when the encoder fails.
bool EncodeWithLongMatches(PpmEncoder& encoder, const uint8_t* data, size_t size,
                           uint32_t minLength);

}  // namespace zeq
