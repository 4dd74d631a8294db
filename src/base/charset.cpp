/*
 * Thin wrappers over the platform charset calls, plus portable helpers for little-endian UTF-16
 * bytes and plain-ASCII checks. The in-place forms pass one buffer as both source and destination.
 * OemToAnsiShown writes into a single file-level buffer, so its result stays valid only until the
 * next call.
 */
#include "base/charset.h"

#include "platform/charset.h"

namespace zeq {

namespace {

// A 1023-byte OEM name may triple in UTF-8.
char gShownBuffer[3 * 1024];

}  // namespace

void OemToAnsiInPlace(char* text, size_t capacity) {
  os::OemToAnsi(text, text, capacity);
}

void AnsiToOemInPlace(char* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  // Passing the length plus one converts the terminator along with the text.
  os::AnsiToOem(text, text, length + 1);
}

const char* OemToAnsiShown(const char* oem) {
  os::OemToAnsi(oem, gShownBuffer, sizeof(gShownBuffer));
  return gShownBuffer;
}

uint8_t UpperOemChar(uint8_t c) {
  return os::UpperOemChar(c);
}

bool WideToAnsi(const char16_t* wide, char* out, size_t outSize) {
  return os::WideToAnsi(wide, out, outSize);
}

bool AnsiToWide(const char* text, char16_t* out, size_t outUnits) {
  return os::AnsiToWide(text, out, outUnits);
}

void WideToLeBytes(const char16_t* wide, uint8_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // The low byte comes first: unit 0x0141 becomes bytes 0x41 then 0x01.
    out[2 * i] = static_cast<uint8_t>(wide[i]);
    out[2 * i + 1] = static_cast<uint8_t>(wide[i] >> 8);
    if (wide[i] == 0) break;
  }
}

void LeBytesToWide(const uint8_t* bytes, char16_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (out[i] == 0) break;
  }
}

bool IsPlainAscii(const char* s) {
  for (; *s != 0; ++s) {
    unsigned char c = static_cast<unsigned char>(*s);
    // The range is inclusive, so 127 passes, while a tab (9) or any byte above 127 fails.
    if (c < 32 || c > 127) return false;
  }
  return true;
}

bool IsPlainAscii(const char16_t* s) {
  for (; *s != 0; ++s) {
    if (*s < 32 || *s > 127) return false;
  }
  return true;
}

}  // namespace zeq
