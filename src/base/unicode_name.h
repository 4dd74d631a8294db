// Decoders for names stored in Unicode form in file headers: plain UTF-8, and
// the packed form that rebuilds UTF-16 from the narrow name plus a few bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

// Decodes zero-terminated UTF-8 into at most outUnits - 1 units and a zero.
// Decoding stops, keeping what came before, at a byte that cannot start a
// character, at a missing continuation byte, at a value above 0x10FFFF, or
// when the output is full (a surrogate pair is never split). Overlong forms
// and encoded surrogates decode to the value their bits give.
void DecodeUtf8(const char* utf8, char16_t* out, size_t outUnits);

struct PackedNameState {
  uint8_t flags = 0;
  int32_t flagBits = 0;
};

// Rebuilds a wide name from `narrow` (zero-terminated) and the packed bytes,
// into at most outUnits - 1 units and a zero. Bytes the packed data needs
// beyond `packedLength` read as zero, and so do characters of the narrow name
// beyond its terminator: nothing outside either is read.
void DecodePackedName(PackedNameState& state, const char* narrow, const uint8_t* packed,
                      size_t packedLength, char16_t* out, size_t outUnits);

}  // namespace zeq
