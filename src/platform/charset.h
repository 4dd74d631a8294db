// Code page services: the ANSI code page of narrow names and texts (UTF-8 on
// POSIX), the OEM code page of names stored without a Unicode form (CP437 on
// POSIX), UTF-16 wide strings, and the locale's case rules.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq::os {

// Byte lengths of the characters of the ANSI code page: length[c] is the
// number of bytes of a character whose first byte is c (1 for single bytes).
// `multiByte` is true when any character is longer than one byte; `utf8` when
// the code page is UTF-8 (its trail bytes are always 0x80 to 0xBF).
struct AnsiCharLengths {
  uint8_t length[256];
  bool multiByte;
  bool utf8;
};
void GetAnsiCharLengths(AnsiCharLengths& out);

// Whole zero-terminated strings, terminator included. False when the output
// (size in bytes or in code units) is too small; the output is then
// zero-terminated when it has room for that, its content otherwise unspecified.
bool WideToAnsi(const char16_t* wide, char* out, size_t outSize);
bool AnsiToWide(const char* text, char16_t* out, size_t outUnits);

// OEM <-> ANSI for a zero-terminated string. The output may be the input
// itself. An ANSI form can be longer than the OEM one (UTF-8): the result is
// cut at a whole character so that it fits `outSize` with its terminator.
// Characters without an OEM form become '?'.
void OemToAnsi(const char* oem, char* out, size_t outSize);
void AnsiToOem(const char* text, char* out, size_t outSize);

// One OEM character upper-cased through the ANSI code page. Where the
// upper-case form has no OEM character, Windows gives its best fit and POSIX
// returns the character unchanged.
uint8_t UpperOemChar(uint8_t c);

// Upper-cases an ANSI string in place, character by character, by the
// locale's rule. A character whose upper-case form has another byte length
// stays as it is, so the length never changes.
void UpperAnsiInPlace(char* text);

// Case-insensitive equality of two ANSI texts of the given byte lengths
// (neither needs a terminator within its length).
bool EqualAnsiNoCase(const char* a, size_t aLength, const char* b, size_t bLength);

}  // namespace zeq::os
