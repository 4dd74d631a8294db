// Splitting paths into folder, name and extension, roots and drive prefixes.
// Narrow paths are walked character by character with the process lead-byte
// table; both '\' and '/' separate, and the program writes '\'. Positions are
// pointers into the given string.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

// Paths live in buffers of this many characters (terminator included).
inline constexpr size_t kPathSize = 1024;

inline bool IsPathSeparator(int c) {
  return c == '\\' || c == '/';
}

// After the last separator; with none, after "X:"; else the start.
char* NamePart(const char* path);
char16_t* NamePart(const char16_t* path);
// Start of the last character; the string itself when it is empty.
char* LastCharacter(const char* s);
// The last '.' of the name part, or null.
char* ExtensionPart(const char* path);
// The text after the extension's dot equals `extension`, case-insensitively.
bool HasExtension(const char* path, const char* extension);
// '*' or '?' in the wide name when it is present and not empty, else in the
// narrow one (absent: false).
bool HasWildcards(const char* name, const char16_t* wide);

// Everything before the name part ("dir\" or "X:"), cut to fit `outSize`.
void FolderPart(const char* path, char* out, size_t outSize);
// Removes the name part and the separator before it; a root keeps its
// separator: "C:\dir\f" -> "C:\dir", "C:\f" -> "C:\", "\f" -> "\", "C:f" -> "C:".
void CutNamePart(char* path);
// Turns every '/' into '\': in place without an output buffer, else in a
// copy; a path that does not fit the output gives an empty output.
void ToBackslashes(char* path, char* out = nullptr, size_t outSize = 0);
// Turns every '\' into '/' in place: a stored name as POSIX systems show it.
void ToSlashes(char* path);
// A letter (upper-cased through the OEM rule) and a colon.
bool IsDriveLetterPath(const char* path);
// "X:\" for a drive path, "\\server\share\" for a UNC path ("\\server\share"
// when nothing follows the share, empty when no '\' follows the server),
// empty for anything else.
void PathRoot(const char* path, char* out, size_t outSize);
// The number after the last ';' (0 when there is none); the wide name is
// consulted when the narrow one gives 0. With `cut`, both names end at
// their last ';'.
uint32_t SplitVersionSuffix(char* name, char16_t* wide, bool cut);

template <size_t N>
void FolderPart(const char* path, char (&out)[N]) {
  FolderPart(path, out, N);
}
template <size_t N>
void PathRoot(const char* path, char (&out)[N]) {
  PathRoot(path, out, N);
}

}  // namespace zeq
