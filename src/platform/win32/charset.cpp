// Code pages through the system: CP_ACP for ANSI, the OEM calls of user32.
#include "platform/charset.h"

#include <windows.h>

// windows.h maps these names to its own conversion calls.
#undef OemToAnsi
#undef AnsiToOem

#include <climits>
#include <cstring>

namespace zeq::os {

namespace {

// The Windows conversion calls take int sizes; a larger buffer size is capped at INT_MAX.
int ClampToInt(size_t n) {
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

}  // namespace

void GetAnsiCharLengths(AnsiCharLengths& out) {
  CPINFO info{};
  bool haveInfo = GetCPInfo(CP_ACP, &info) != 0;
  // multiByte is also false when GetCPInfo fails.
  out.multiByte = haveInfo && info.MaxCharSize > 1;
  out.utf8 = GetACP() == CP_UTF8;
  for (int c = 0; c < 256; ++c) {
    if (out.utf8) {
      // In UTF-8 a lead byte gives its sequence length: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4;
      // continuation bytes 0x80 to 0xBF and bytes 0xF8 to 0xFF count as 1.
      out.length[c] = c >= 0xF0 && c <= 0xF7   ? 4
                      : c >= 0xE0 && c <= 0xEF ? 3
                      : c >= 0xC0 && c <= 0xDF ? 2
                                               : 1;
    } else {
      out.length[c] = IsDBCSLeadByte(static_cast<BYTE>(c)) ? 2 : 1;
    }
  }
}

bool WideToAnsi(const char16_t* wide, char* out, size_t outSize) {
  // Length -1 converts up to and including the terminator; 0 means failure, including an output
  // buffer that is too small.
  int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(wide), -1, out,
                              ClampToInt(outSize), nullptr, nullptr);
  // After a failure the output is left as an empty string rather than a partial conversion.
  if (n == 0 && outSize > 0) out[0] = 0;
  return n != 0;
}

bool AnsiToWide(const char* text, char16_t* out, size_t outUnits) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<wchar_t*>(out),
                              ClampToInt(outUnits));
  if (n == 0 && outUnits > 0) out[0] = 0;
  return n != 0;
}

void OemToAnsi(const char* oem, char* out, size_t outSize) {
  if (outSize == 0) return;
  // At most outSize - 1 bytes are converted so the terminator fits; longer input is cut.
  size_t length = strnlen(oem, outSize - 1);
  OemToCharBuffA(oem, out, static_cast<DWORD>(length));
  out[length] = 0;
}

void AnsiToOem(const char* text, char* out, size_t outSize) {
  if (outSize == 0) return;
  size_t length = strnlen(text, outSize - 1);
  CharToOemBuffA(text, out, static_cast<DWORD>(length));
  out[length] = 0;
}

// Upper-cases an OEM byte by converting it to ANSI, upper-casing it there and converting it back
// to OEM.
uint8_t UpperOemChar(uint8_t c) {
  char oem = static_cast<char>(c);
  char ansi = 0;
  OemToCharBuffA(&oem, &ansi, 1);
  // A pointer value below 0x10000 asks CharUpperA for that one character.
  LPSTR upper =
      CharUpperA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<uint8_t>(ansi))));
  // CharUpperA hands the converted character back in the low byte of the returned pointer value.
  char upperChar = static_cast<char>(reinterpret_cast<uintptr_t>(upper) & 0xFF);
  char back = 0;
  CharToOemBuffA(&upperChar, &back, 1);
  return static_cast<uint8_t>(back);
}

void UpperAnsiInPlace(char* text) {
  CharUpperA(text);
}

bool EqualAnsiNoCase(const char* a, size_t aLength, const char* b, size_t bLength) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a,
                        ClampToInt(aLength), b, ClampToInt(bLength)) == CSTR_EQUAL;
}

}  // namespace zeq::os
