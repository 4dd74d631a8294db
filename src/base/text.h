// Text primitives on zero-terminated narrow (ANSI) strings and 16-bit wide
// strings. Comparisons answer equality only: 0 when equal, -1 otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

int CompareExact(const char* a, const char* b);
// At most n bytes; equal when both end together within them.
int CompareExactN(const char* a, const char* b, size_t n);
// Exactly n bytes, zeros included.
int CompareBytes(const void* a, const void* b, size_t n);
// Case-insensitive by the user's locale.
int CompareNoCase(const char* a, const char* b);
// The same over at most n bytes of each; a string shorter than n takes part
// with its whole length (nothing past a terminator is read).
int CompareNoCaseN(const char* a, const char* b, size_t n);

void FillBytes(void* dst, uint8_t value, size_t n);
void CopyBytes(void* dst, const void* src, size_t n);
// Overlapping regions allowed.
void MoveBytes(void* dst, const void* src, size_t n);

size_t TextLength(const char* s);
// Returns the position of the copied terminator.
char* CopyText(char* dst, const char* src);
// Copies at most n characters and stops after a terminator; does not pad and
// does not terminate a text that was cut. Returns dst.
char* CopyTextN(char* dst, const char* src, size_t n);
char* AppendText(char* dst, const char* src);
// Byte-wise searches; null when absent. Searching for 0 finds the terminator.
char* FindByte(const char* s, char c);
char* FindLastByte(const char* s, char c);
char* FindByteOfSet(const char* s, const char* set);

bool IsDecimalDigit(int c);
// Decimal digits from the start up to the first other character; no sign, no
// overflow check (the value wraps).
uint32_t ParseDecimal(const char* s);

size_t WideLength(const char16_t* s);
// Return values as for the narrow forms.
char16_t* CopyWide(char16_t* dst, const char16_t* src);
char16_t* CopyWideN(char16_t* dst, const char16_t* src, size_t n);
char16_t* AppendWide(char16_t* dst, const char16_t* src);
char16_t* FindWide(const char16_t* s, char16_t c);
char16_t* FindLastWide(const char16_t* s, char16_t c);
char16_t* FindWideOfSet(const char16_t* s, const char16_t* set);
uint32_t ParseDecimal(const char16_t* s);
// An absent wide string reads as the empty one.
const char16_t* EmptyIfAbsent(const char16_t* s);

}  // namespace zeq
