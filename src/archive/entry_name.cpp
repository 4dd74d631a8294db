#include "archive/entry_name.h"

#include <cstring>

namespace zeq {

namespace {

// Interim UTF-8 decoding of a name field without a zero byte; the shared
// character-set helpers (DecodeUtf8, DecodePackedName and the OEM
// conversions) take this over. Malformed sequences stop the name.
int DecodeUtf8Name(const uint8_t* in, uint32_t size, char16_t* out, int capacity) {
  int n = 0;
  uint32_t i = 0;
  while (i < size) {
    uint32_t c = in[i];
    uint32_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
    if ((c >= 0x80 && c < 0xC0) || c >= 0xF8 || size - i <= extra) break;
    if (extra != 0) c &= 0x3Fu >> extra;
    bool valid = true;
    for (uint32_t k = 1; k <= extra; ++k) {
      valid = valid && (in[i + k] & 0xC0) == 0x80;
      c = (c << 6) | (in[i + k] & 0x3F);
    }
    if (!valid || c > 0x10FFFF) break;
    i += extra + 1;
    int units = c >= 0x10000 ? 2 : 1;
    if (n + units > capacity - 1) break;
    if (units == 2) {
      c -= 0x10000;
      out[n++] = static_cast<char16_t>(0xD800 + (c >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out[n++] = static_cast<char16_t>(c);
    }
  }
  out[n] = 0;
  return n;
}

}  // namespace

void DecodeEntryName(FileEntry& entry, const uint8_t* field, uint32_t size) {
  entry.wideName[0] = 0;
  if (!entry.Has(EntryFlag::UnicodeName)) return;
  if (std::memchr(field, 0, size) == nullptr) {
    // Without a zero byte the field is UTF-8; the narrow copy stays as stored.
    DecodeUtf8Name(field, size, entry.wideName, kNameCapacity);
  }
  // A packed Unicode name after the zero byte is left to the shared decoder.
  if (entry.wideName[0] == 0) entry.flags &= static_cast<uint16_t>(~EntryFlag::UnicodeName);
}

void ShownEntryName(const char* oemName, char* out, int capacity) {
  if (capacity <= 0) return;
  size_t n = std::strlen(oemName);
  if (n >= static_cast<size_t>(capacity)) n = static_cast<size_t>(capacity) - 1;
  std::memcpy(out, oemName, n);
  out[n] = '\0';
}

}  // namespace zeq
