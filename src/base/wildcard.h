// Wildcard masks ('*' and '?') against names, and the selection of archived
// files by a list of masks.
#pragma once

namespace zeq {

// One mask against one name; separators are ordinary characters. '*' and
// "*.*" match every name, "*." names without an extension, "name.*" also
// "name", and a mask ending in '.' the name without it. Unless
// case-sensitive, both are upper-cased by the locale's rule first.
bool MatchWildcard(const char* mask, const char* name, bool caseSensitive);

// Whether an archived file (a relative path) is selected by a mask
// (case-insensitive): a mask naming a folder selects what is inside it, a
// mask without a folder part matches in every folder, and the program's own
// temporary files ("__zeq_*") are never selected by a wildcard.
bool MatchFileMask(const char* mask, const char* name);

}  // namespace zeq
