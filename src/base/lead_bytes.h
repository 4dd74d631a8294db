// Walking narrow (ANSI) strings character by character. In a double-byte
// code page a lead byte starts a two-byte character; in UTF-8 a lead byte
// starts a sequence of two to four bytes.
#pragma once

#include <cstdint>

namespace zeq {

struct LeadByteTable {
  uint8_t length[256];  // bytes of a character starting with this byte
  bool multiByte;       // the code page has characters longer than one byte
  bool utf8;            // trail bytes are 0x80 to 0xBF (UTF-8)
};

// Fills the table for the process ANSI code page.
void InitLeadBytes(LeadByteTable& table);
// The process-wide table, filled on first use.
LeadByteTable& ProcessLeadBytes();

// Start of the next character. Never steps past a terminator, even when a
// lead byte stands right before it; in UTF-8 a byte that is no trail byte
// ends the character early, so a malformed sequence never swallows a
// separator or other ASCII byte.
const char* NextChar(const LeadByteTable& table, const char* p);
inline char* NextChar(const LeadByteTable& table, char* p) {
  return const_cast<char*>(NextChar(table, static_cast<const char*>(p)));
}
inline const char* NextChar(const char* p) {
  return NextChar(ProcessLeadBytes(), p);
}
inline char* NextChar(char* p) {
  return NextChar(ProcessLeadBytes(), p);
}

// First / last occurrence of the byte as a character of its own; bytes inside
// a multi-byte character are never compared. Searching for 0 finds the
// terminator.
char* FindCharDbcs(const LeadByteTable& table, const char* s, char c);
char* FindLastCharDbcs(const LeadByteTable& table, const char* s, char c);
inline char* FindCharDbcs(const char* s, char c) {
  return FindCharDbcs(ProcessLeadBytes(), s, c);
}
inline char* FindLastCharDbcs(const char* s, char c) {
  return FindLastCharDbcs(ProcessLeadBytes(), s, c);
}

}  // namespace zeq
