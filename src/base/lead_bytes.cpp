/*
 * Builds a per-byte character-length table from the platform's ANSI code-page data and uses it to
 * step through narrow strings. The searches move only by whole characters through NextChar, so
 * they never match a byte inside a multi-byte character.
 */
#include "base/lead_bytes.h"

#include "platform/charset.h"

namespace zeq {

void InitLeadBytes(LeadByteTable& table) {
  os::AnsiCharLengths lengths;
  os::GetAnsiCharLengths(lengths);
  // A length of 0 from the platform is stored as 1, so every byte advances at least one position
  // and NextChar cannot stay in place.
  for (int c = 0; c < 256; ++c) table.length[c] = lengths.length[c] == 0 ? 1 : lengths.length[c];
  table.multiByte = lengths.multiByte;
  table.utf8 = lengths.utf8;
}

LeadByteTable& ProcessLeadBytes() {
  static LeadByteTable table = [] {
    LeadByteTable t;
    InitLeadBytes(t);
    return t;
  }();
  return table;
}

const char* NextChar(const LeadByteTable& table, const char* p) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(p);
  int n = table.length[s[0]];
  ++s;
  for (int i = 1; i < n; ++i, ++s) {
    if (*s == 0) break;
    if (table.utf8 && (*s & 0xC0) != 0x80) break;
  }
  return reinterpret_cast<const char*>(s);
}

char* FindCharDbcs(const LeadByteTable& table, const char* s, char c) {
  for (;;) {
    if (*s == c) return const_cast<char*>(s);
    if (*s == 0) return nullptr;
    s = NextChar(table, s);
  }
}

char* FindLastCharDbcs(const LeadByteTable& table, const char* s, char c) {
  const char* found = nullptr;
  for (;;) {
    if (*s == c) found = s;
    if (*s == 0) return const_cast<char*>(found);
    s = NextChar(table, s);
  }
}

}  // namespace zeq
