// The ANSI code page here is UTF-8 and the OEM code page is CP437.
#include "platform/charset.h"

#include <cstring>
#include <string>

namespace zeq::os {

namespace {

// CP437 bytes 0x80 to 0xFF; 0x00 to 0x7F are ASCII.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

constexpr uint32_t kReplacement = 0xFFFD;

uint32_t OemToCodePoint(uint8_t c) {
  return c < 0x80 ? c : kCp437High[c - 0x80];
}

// The CP437 byte of a code point, or -1 when it has none.
int CodePointToOem(uint32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (int i = 0; i < 128; ++i) {
    if (kCp437High[i] == cp) return 0x80 + i;
  }
  return -1;
}

// One well-formed UTF-8 character of at most `avail` bytes at s; returns its
// length and sets cp, or 0 when the bytes do not form a character (overlong
// forms, surrogates and values above 0x10FFFF included).
int DecodeOne(const unsigned char* s, size_t avail, uint32_t& cp) {
  if (avail == 0) return 0;
  unsigned c = s[0];
  int n;
  uint32_t minimum;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    n = 2, cp = c & 0x1F, minimum = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, cp = c & 0x0F, minimum = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, cp = c & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (avail < static_cast<size_t>(n)) return 0;
  for (int i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
  return n;
}

int EncodedLength(uint32_t cp) {
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

void Encode(uint32_t cp, char* out) {
  unsigned char* o = reinterpret_cast<unsigned char*>(out);
  switch (EncodedLength(cp)) {
    case 1:
      o[0] = static_cast<unsigned char>(cp);
      break;
    case 2:
      o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
      o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      break;
    case 3:
      o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
      o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      break;
    default:
      o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
      o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
      o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      break;
  }
}

// Simple upper-case mapping for the scripts names are commonly written in:
// Latin, Greek, Cyrillic and the full-width Latin letters.
uint32_t UpperCodePoint(uint32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c == 0xB5) return 0x39C;
  if (c >= 0x100 && c <= 0x17E) {
    bool oddLower = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    bool evenLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((oddLower && (c & 1)) || (evenLower && !(c & 1))) return c - 1;
    return c;
  }
  if (c >= 0x3AC && c <= 0x3CE) {
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
    if (c == 0x3CC) return 0x38C;
    if (c >= 0x3CD) return c - 0x3F;
    return c;
  }
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) &&
      (c & 1))
    return c - 1;
  if (c >= 0x4C1 && c <= 0x4CE && !(c & 1)) return c - 1;
  if (c == 0x4CF) return 0x4C0;
  if (((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) && (c & 1)) return c - 1;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

}  // namespace

void GetAnsiCharLengths(AnsiCharLengths& out) {
  for (int c = 0; c < 256; ++c) {
    out.length[c] = c >= 0xF0 && c <= 0xF7   ? 4
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xC0 && c <= 0xDF ? 2
                                             : 1;
  }
  out.multiByte = true;
  out.utf8 = true;
}

bool WideToAnsi(const char16_t* wide, char* out, size_t outSize) {
  size_t used = 0;
  for (const char16_t* p = wide;; ++p) {
    uint32_t cp = *p;
    if (cp >= 0xD800 && cp < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = kReplacement;  // a lone surrogate has no UTF-8 form
    }
    size_t n = static_cast<size_t>(EncodedLength(cp));
    if (used + n > outSize) {
      if (outSize > 0) out[0] = 0;
      return false;
    }
    Encode(cp, out + used);
    used += n;
    if (cp == 0) return true;
  }
}

bool AnsiToWide(const char* text, char16_t* out, size_t outUnits) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t used = 0;
  for (;;) {
    uint32_t cp;
    int n = DecodeOne(s, 4, cp);
    // DecodeOne stops at the first byte that is no continuation byte, so it
    // never reads past the terminator.
    if (n == 0) {
      // A byte that starts no well-formed character becomes U+FFFD; the
      // bytes after it are decoded afresh.
      cp = kReplacement;
      n = 1;
    }
    size_t units = cp >= 0x10000 ? 2 : 1;
    if (used + units > outUnits) {
      if (outUnits > 0) out[0] = 0;
      return false;
    }
    if (units == 2) {
      out[used++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out[used++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out[used++] = static_cast<char16_t>(cp);
    }
    if (cp == 0) return true;
    s += n;
  }
}

void OemToAnsi(const char* oem, char* out, size_t outSize) {
  if (outSize == 0) return;
  // Built aside first: `out` may be `oem` itself and the result is longer.
  std::string result;
  for (const unsigned char* s = reinterpret_cast<const unsigned char*>(oem); *s != 0; ++s) {
    uint32_t cp = OemToCodePoint(*s);
    char bytes[4];
    size_t n = static_cast<size_t>(EncodedLength(cp));
    if (result.size() + n + 1 > outSize) break;
    Encode(cp, bytes);
    result.append(bytes, n);
  }
  std::memcpy(out, result.c_str(), result.size() + 1);
}

void AnsiToOem(const char* text, char* out, size_t outSize) {
  if (outSize == 0) return;
  // Every UTF-8 character gives one OEM byte, so writing never overtakes reading.
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t used = 0;
  while (*s != 0 && used + 1 < outSize) {
    uint32_t cp;
    int n = DecodeOne(s, 4, cp);
    int oem = -1;
    if (n == 0) {
      n = 1;
    } else {
      oem = CodePointToOem(cp);
    }
    out[used++] = oem < 0 ? '?' : static_cast<char>(oem);
    s += n;
  }
  out[used] = 0;
}

uint8_t UpperOemChar(uint8_t c) {
  int upper = CodePointToOem(UpperCodePoint(OemToCodePoint(c)));
  return upper < 0 ? c : static_cast<uint8_t>(upper);
}

void UpperAnsiInPlace(char* text) {
  unsigned char* s = reinterpret_cast<unsigned char*>(text);
  while (*s != 0) {
    uint32_t cp;
    int n = DecodeOne(s, 4, cp);
    if (n == 0) {
      ++s;
      continue;
    }
    uint32_t upper = UpperCodePoint(cp);
    if (upper != cp && EncodedLength(upper) == n) Encode(upper, reinterpret_cast<char*>(s));
    s += n;
  }
}

bool EqualAnsiNoCase(const char* a, size_t aLength, const char* b, size_t bLength) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  size_t i = 0, j = 0;
  while (i < aLength && j < bLength) {
    uint32_t x = 0, y = 0;
    int n = DecodeOne(p + i, aLength - i, x);
    int m = DecodeOne(q + j, bLength - j, y);
    if (n == 0 || m == 0) {
      // Bytes that are no character compare as themselves.
      if (n != m || p[i] != q[j]) return false;
      ++i, ++j;
      continue;
    }
    if (UpperCodePoint(x) != UpperCodePoint(y)) return false;
    i += static_cast<size_t>(n);
    j += static_cast<size_t>(m);
  }
  return i == aLength && j == bLength;
}

}  // namespace zeq::os
