/*
 * Turns paths stored in an archive into paths relative to the destination, and checks or repairs
 * single names. RelativeStart does the stripping once for narrow and wide strings. RelativePart
 * then copies the result out, cutting narrow text only at character boundaries found through
 * NextChar.
 */
#include "base/safe_name.h"

#include <cstring>

#include "base/lead_bytes.h"
#include "base/path.h"
#include "base/text.h"

namespace zeq {

namespace {

constexpr const char* kInvalidBytes = "?*<>|\"";

template <typename Char>
const Char* FindUnit(const Char* s, Char c) {
  for (; *s != 0; ++s) {
    if (*s == c) return s;
  }
  return nullptr;
}

// Shared by the narrow and wide forms; all tests here are on ASCII units, so
// walking unit by unit is safe in UTF-8 and UTF-16 alike.
template <typename Char>
const Char* RelativeStart(const Char* path) {
  const Char* s = path;
  for (const Char* p = path; *p != 0; ++p) {
    // Only a ".." segment with a separator on both sides counts, and the scan keeps the last one,
    // so "a\..\..\b" starts at "b".
    if (IsPathSeparator(p[0]) && p[1] == '.' && p[2] == '.' && IsPathSeparator(p[3])) s = p + 4;
  }
  // Repeats until a pass strips nothing, since removing one prefix can expose another: "C:..\D:\x"
  // first loses "C:..\", then "D:\", leaving "x".
  for (;;) {
    const Char* t = s;
    if (t[0] != 0 && t[1] == ':') t += 2;
    if (t[0] == '\\' && t[1] == '\\') {
      const Char* afterServer = FindUnit(t + 2, static_cast<Char>('\\'));
      if (afterServer != nullptr) {
        const Char* afterShare = FindUnit(afterServer + 1, static_cast<Char>('\\'));
        if (afterShare != nullptr) t = afterShare + 1;
      }
    }
    // Runs of dots and separators are skipped only up to their last separator, so a name like
    // ".cfg" or "..x" keeps its leading dots.
    for (const Char* u = t; *u == '.' || IsPathSeparator(*u); ++u) {
      if (IsPathSeparator(*u)) t = u + 1;
    }
    if (t == s) break;
    s = t;
  }
  if (s[0] == '.' && s[1] == '.' && s[2] == 0) s += 2;
  return s;
}

}  // namespace

char* RelativePart(const char* path, char* out, size_t outSize) {
  const char* s = RelativeStart(path);
  if (out != nullptr && outSize != 0) {
    // Cut at a character boundary so that a multi-byte character is never split.
    const LeadByteTable& table = ProcessLeadBytes();
    const char* end = s;
    for (const char* p = s; *p != 0;) {
      const char* next = NextChar(table, p);
      // Stops before any character whose last byte would go past outSize - 1 bytes, so a cut never
      // splits a character.
      if (static_cast<size_t>(next - s) > outSize - 1) break;
      end = p = next;
    }
    size_t length = static_cast<size_t>(end - s);
    // memmove, because out may overlap path.
    std::memmove(out, s, length);
    out[length] = 0;
  }
  return const_cast<char*>(s);
}

char16_t* RelativePart(const char16_t* path, char16_t* out, size_t outUnits) {
  const char16_t* s = RelativeStart(path);
  if (out != nullptr && outUnits != 0) {
    size_t length = WideLength(s);
    if (length > outUnits - 1) length = outUnits - 1;
    std::memmove(out, s, length * sizeof(char16_t));
    out[length] = 0;
  }
  return const_cast<char16_t*>(s);
}

bool IsValidName(const char* name) {
  if (name[0] == 0) return false;
  const LeadByteTable& table = ProcessLeadBytes();
  const char* p = name;
  for (int index = 0; *p != 0; ++index, p = NextChar(table, p)) {
    if (static_cast<unsigned char>(*p) < 32) return false;
    if (*p == ':' && index >= 2) return false;
  }
  return FindByteOfSet(name, kInvalidBytes) == nullptr;
}

void MakeValidName(char* name) {
  const LeadByteTable& table = ProcessLeadBytes();
  for (char* p = name; *p != 0; p = NextChar(table, p)) {
    if (static_cast<unsigned char>(*p) < 32 || std::strchr(kInvalidBytes, *p) != nullptr ||
        (*p == ':' && p - name >= 2))
      *p = '_';
  }
}

}  // namespace zeq
