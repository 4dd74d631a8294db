/*
 * Converts names into the form the POSIX calls take. A non-empty UTF-16 name is encoded as UTF-8,
 * or else the narrow name is copied, and then every backslash becomes a slash.
 */
#include "platform/posix/native_name.h"

#include <cstdint>

namespace zeq::os {

namespace {

// Encodes one code point in one to four bytes; for example, U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string NativeName(const char* name, const char16_t* wide) {
  std::string out;
  if (wide != nullptr && wide[0] != 0) {
    for (const char16_t* p = wide; *p != 0; ++p) {
      uint32_t c = *p;
      // A high surrogate followed by a low one joins into one code point, so D83D DE00 gives
      // 0x1F600. A terminating 0 never matches the low range.
      if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
        ++p;
      } else if (c >= 0xD800 && c < 0xE000) {
        c = 0xFFFD;  // a lone surrogate has no UTF-8 form
      }
      AppendUtf8(out, c);
    }
  } else if (name != nullptr) {
    out = name;
  }
  for (char& ch : out) {
    if (ch == '\\') ch = '/';
  }
  return out;
}

}  // namespace zeq::os
