// printf-style formatting limited to what the system's own formatter offers
// (flags "-", "0", "#", width, precision, types c d i u x X s and the l/h
// size prefixes), with the output capped at 1024 characters.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace zeq {

inline constexpr size_t kFormatLimit = 1024;

// Writes at most min(capacity - 1, kFormatLimit) characters and a NUL;
// returns the number of characters written.
size_t FormatText(char* out, size_t capacity, const char* format, ...);
size_t FormatTextV(char* out, size_t capacity, const char* format, va_list args);

// True when both formats read the same arguments in the same order (an
// integer for c d i u x X, a string for s): a translated format that reads
// anything else would take an integer for a string.
bool SameFormatArguments(const char* a, const char* b);

}  // namespace zeq
