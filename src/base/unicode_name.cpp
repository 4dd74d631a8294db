/*
 * Decodes names stored in Unicode form into zero-terminated UTF-16. DecodeUtf8 reads UTF-8;
 * DecodePackedName rebuilds a name from the narrow name plus a packed stream made of a shared high
 * byte and steps steered by flag bits. The caller's PackedNameState keeps unused flag bits from
 * one call to the next.
 */
#include "base/unicode_name.h"

#include <cstring>

namespace zeq {

void DecodeUtf8(const char* utf8, char16_t* out, size_t outUnits) {
  if (outUnits == 0) return;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
  // One unit is held back for the terminator, so with outUnits 1 the result is just the zero.
  size_t room = outUnits - 1;
  size_t j = 0;
  while (*s != 0) {
    unsigned c = *s;
    uint32_t value;
    int trail;
    if (c < 0x80) {
      value = c, trail = 0;
    } else if ((c & 0xE0) == 0xC0) {
      value = c & 0x1F, trail = 1;
    } else if ((c & 0xF0) == 0xE0) {
      value = c & 0x0F, trail = 2;
    } else if ((c & 0xF8) == 0xF0) {
      value = c & 0x07, trail = 3;
    } else {
      break;
    }
    // A terminator is no continuation byte, so this never reads past it.
    bool complete = true;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    for (int i = 1; i <= trail; ++i) {
      if ((s[i] & 0xC0) != 0x80) {
        complete = false;
        break;
      }
      value = (value << 6) | (s[i] & 0x3F);
    }
    if (!complete) break;
    if (room == 0) break;
    if (value <= 0xFFFF) {
      out[j++] = static_cast<char16_t>(value);
      --room;
    } else {
      // For example, 0x1F600 becomes 0xD83D 0xDE00. A pair that does not fit ends decoding rather
      // than being split.
      if (room < 2 || value > 0x10FFFF) break;
      out[j++] = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      out[j++] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
      room -= 2;
    }
    s += trail + 1;
  }
  out[j] = 0;
}

void DecodePackedName(PackedNameState& state, const char* narrow, const uint8_t* packed,
                      size_t packedLength, char16_t* out, size_t outUnits) {
  if (outUnits == 0) return;
  size_t narrowLength = std::strlen(narrow);
  auto packedAt = [&](size_t i) -> uint32_t { return i < packedLength ? packed[i] : 0; };
  auto narrowAt = [&](size_t i) -> uint32_t {
    return i < narrowLength ? static_cast<unsigned char>(narrow[i]) : 0;
  };
  uint32_t high = packedAt(0);
  size_t pos = 1;
  size_t j = 0;
  while (pos < packedLength && j < outUnits) {
    if (state.flagBits == 0) {
      state.flags = static_cast<uint8_t>(packedAt(pos++));
      state.flagBits = 8;
    }
    // The top two bits choose the step: 0 is one low byte; 1 is a low byte under the high byte
    // from byte 0; 2 is two bytes, little-endian; 3 is a run taken from the narrow name at the
    // output position.
    switch (state.flags >> 6) {
      case 0:
        out[j++] = static_cast<char16_t>(packedAt(pos++));
        break;
      case 1:
        out[j++] = static_cast<char16_t>(packedAt(pos++) + (high << 8));
        break;
      case 2:
        out[j++] = static_cast<char16_t>(packedAt(pos) + (packedAt(pos + 1) << 8));
        pos += 2;
        break;
      default: {
        uint32_t length = packedAt(pos++);
        // With bit 7 set, (length & 0x7F) + 2 characters are written, each raised by the
        // correction byte modulo 256 and placed under the high byte, so 0x81 gives three. With it
        // clear, length + 2 characters are copied as they are.
        if (length & 0x80) {
          uint32_t correction = packedAt(pos++);
          for (uint32_t i = 0; i < (length & 0x7F) + 2 && j < outUnits; ++i, ++j) {
            out[j] = static_cast<char16_t>(((narrowAt(j) + correction) & 0xFF) + (high << 8));
          }
        } else {
          for (uint32_t i = 0; i < length + 2 && j < outUnits; ++i, ++j) {
            out[j] = static_cast<char16_t>(narrowAt(j));
          }
        }
        break;
      }
    }
    state.flags = static_cast<uint8_t>(state.flags << 2);
    state.flagBits -= 2;
  }
  // A full output leaves j at outUnits, and the last unit then gives way to the terminator.
  if (j >= outUnits) j = outUnits - 1;
  out[j] = 0;
}

}  // namespace zeq
