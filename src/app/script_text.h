// The grammar of the installer's script: lines with an optional "=" and a
// value expanded from the environment, comma-separated fields with quotes,
// blocks of lines in braces, and the small text helpers of the commands.
#pragma once

#include <cstddef>
#include <string>

namespace zeq {

// Lines, values and fields are cut to this many characters; blocks to
// kScriptBlockLimit.
inline constexpr size_t kScriptLineLimit = 4095;
inline constexpr size_t kScriptBlockLimit = 65535;

// Reads the line at `position` (CR, LF or CR LF ends it) into `line`. With
// `value`, the first "=" splits the line: `line` keeps the keyword and
// `value` gets the rest expanded from the environment (%NAME%), and
// `hasValue` tells whether there was a "=". Returns the position of the
// next line, or null at the end of the text.
const char* ReadScriptLine(const char* position, std::string& line, std::string* value = nullptr,
                           bool* hasValue = nullptr);

// Copies the comma-separated field at `position` into `field` and returns
// the position of the next field, or null when none is left. Quotes group
// text with commas; "" is a literal quote inside a field and an empty field
// on its own.
const char* SplitField(const char* position, std::string& field);

// The block of lines from `position`: an opening "{" line is skipped, a "}"
// line ends it, every line loses its trailing blanks and gets CR LF.
std::string ReadTextBlock(const char* position);

// "\\" becomes "\", "\n" a line feed.
void UnescapeQuestion(std::string& text);

// Appends '\' unless the path ends with one; "" becomes "\".
void AddTrailingBackslash(std::string& path);

}  // namespace zeq
