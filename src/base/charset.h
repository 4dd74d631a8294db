// Conversions between the OEM code page (names stored without a Unicode
// form), the ANSI code page (narrow names and texts), UTF-16 wide strings and
// little-endian UTF-16 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

// OEM -> ANSI in place. `capacity` is the size of the buffer: an ANSI form
// may be longer than the OEM one (UTF-8), and is cut at a whole character to
// fit with its terminator.
void OemToAnsiInPlace(char* text, size_t capacity);
// ANSI -> OEM in place; never longer. Characters without an OEM form become '?'.
void AnsiToOemInPlace(char* text);
// OEM -> ANSI into one process-wide buffer that the next call overwrites;
// for names put into messages.
const char* OemToAnsiShown(const char* oem);
// One OEM character upper-cased through the ANSI code page.
uint8_t UpperOemChar(uint8_t c);

// Whole strings with their terminators; false when the output is too small
// (size in bytes / in code units) or the text cannot be converted.
bool WideToAnsi(const char16_t* wide, char* out, size_t outSize);
bool AnsiToWide(const char* text, char16_t* out, size_t outUnits);

// Unit i <-> bytes 2i (low) and 2i+1 (high), for i below count; both stop
// after writing a zero unit.
void WideToLeBytes(const char16_t* wide, uint8_t* out, size_t count);
void LeBytesToWide(const uint8_t* bytes, char16_t* out, size_t count);

// Every character is within 32..127; the empty string is plain.
bool IsPlainAscii(const char* s);
bool IsPlainAscii(const char16_t* s);

}  // namespace zeq
