/*
 * Thin wrappers over the C string and memory functions, plus hand-written counterparts for
 * char16_t strings. The comparison wrappers report only equality, returning 0 or -1 rather than an
 * ordering. The case-insensitive ones defer to the platform's ANSI comparison.
 */
#include "base/text.h"

#include <cstring>

#include "platform/charset.h"

namespace zeq {

int CompareExact(const char* a, const char* b) {
  return std::strcmp(a, b) == 0 ? 0 : -1;
}

int CompareExactN(const char* a, const char* b, size_t n) {
  return std::strncmp(a, b, n) == 0 ? 0 : -1;
}

int CompareBytes(const void* a, const void* b, size_t n) {
  return std::memcmp(a, b, n) == 0 ? 0 : -1;
}

int CompareNoCase(const char* a, const char* b) {
  return os::EqualAnsiNoCase(a, std::strlen(a), b, std::strlen(b)) ? 0 : -1;
}

// Each side is measured up to n bytes, so strings that agree in their first n bytes compare equal
// even when one of them continues.
int CompareNoCaseN(const char* a, const char* b, size_t n) {
  return os::EqualAnsiNoCase(a, strnlen(a, n), b, strnlen(b, n)) ? 0 : -1;
}

void FillBytes(void* dst, uint8_t value, size_t n) {
  std::memset(dst, value, n);
}
void CopyBytes(void* dst, const void* src, size_t n) {
  // The call is skipped when n is 0, so a null pointer may be passed with a zero count.
  if (n != 0) std::memcpy(dst, src, n);
}
void MoveBytes(void* dst, const void* src, size_t n) {
  if (n != 0) std::memmove(dst, src, n);
}

size_t TextLength(const char* s) {
  return std::strlen(s);
}

// Returns the position of the copied terminator rather than the start, so calls can be chained to
// append.
char* CopyText(char* dst, const char* src) {
  while ((*dst = *src++) != 0) ++dst;
  return dst;
}

char* CopyTextN(char* dst, const char* src, size_t n) {
  char* d = dst;
  // Stops after the terminator or after n characters. It does not pad, and a source of n or more
  // characters leaves dst unterminated.
  for (size_t i = 0; i < n; ++i) {
    if ((*d++ = *src++) == 0) break;
  }
  return dst;
}

char* AppendText(char* dst, const char* src) {
  CopyText(dst + std::strlen(dst), src);
  return dst;
}

char* FindByte(const char* s, char c) {
  return const_cast<char*>(std::strchr(s, c));
}
char* FindLastByte(const char* s, char c) {
  return const_cast<char*>(std::strrchr(s, c));
}
char* FindByteOfSet(const char* s, const char* set) {
  return const_cast<char*>(std::strpbrk(s, set));
}

bool IsDecimalDigit(int c) {
  return c >= '0' && c <= '9';
}

uint32_t ParseDecimal(const char* s) {
  uint32_t value = 0;
  // Reads leading digits only: "12;x" gives 12, and "x" gives 0.
  for (; IsDecimalDigit(static_cast<unsigned char>(*s)); ++s) value = value * 10 + (*s - '0');
  return value;
}

size_t WideLength(const char16_t* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

char16_t* CopyWide(char16_t* dst, const char16_t* src) {
  while ((*dst = *src++) != 0) ++dst;
  return dst;
}

char16_t* CopyWideN(char16_t* dst, const char16_t* src, size_t n) {
  char16_t* d = dst;
  for (size_t i = 0; i < n; ++i) {
    if ((*d++ = *src++) == 0) break;
  }
  return dst;
}

char16_t* AppendWide(char16_t* dst, const char16_t* src) {
  CopyWide(dst + WideLength(dst), src);
  return dst;
}

char16_t* FindWide(const char16_t* s, char16_t c) {
  // The match is tested before the terminator, so searching for 0 returns the terminator's
  // position, as strchr does.
  for (;; ++s) {
    if (*s == c) return const_cast<char16_t*>(s);
    if (*s == 0) return nullptr;
  }
}

char16_t* FindLastWide(const char16_t* s, char16_t c) {
  const char16_t* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (*s == 0) return const_cast<char16_t*>(found);
  }
}

char16_t* FindWideOfSet(const char16_t* s, const char16_t* set) {
  for (; *s != 0; ++s) {
    for (const char16_t* t = set; *t != 0; ++t) {
      if (*s == *t) return const_cast<char16_t*>(s);
    }
  }
  return nullptr;
}

uint32_t ParseDecimal(const char16_t* s) {
  uint32_t value = 0;
  for (; *s >= u'0' && *s <= u'9'; ++s) value = value * 10 + (*s - u'0');
  return value;
}

const char16_t* EmptyIfAbsent(const char16_t* s) {
  return s != nullptr ? s : u"";
}

}  // namespace zeq
