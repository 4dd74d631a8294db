// The message log: one line per extracted or skipped file, volume lines and
// the error lines, shown by the front end; plus the progress display.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace zeq {

// Formats an ordinary line (at most 1024 characters).
void ShowInfoLine(const char* format, ...);
// Appends a finished text unchanged as an ordinary line.
void ShowInfoText(const char* text);
// Null format: only counts an error; empty format: nothing at all.
void ShowErrorLine(const char* format, ...);
void ShowErrorLineV(const char* format, va_list args);
// "Extracting %s" or "Skipping %s"; false once the user asked to stop.
bool ShowFileLine(const char* name, bool skipping);

// Percentage of `position` in `total` with 32-bit arithmetic.
uint32_t ProgressPercent(uint32_t position, uint32_t total);
void ProgressHook(int64_t total, int64_t position);

}  // namespace zeq
