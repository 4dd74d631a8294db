// Names that come from an archive, made fit to be created inside the
// destination folder.
#pragma once

#include <cstddef>

namespace zeq {

// Reduces a stored name to a path relative to the destination: drops
// everything up to the last "\..\", then drive prefixes, "\\server\share\"
// prefixes and leading separators and dots; ".." alone becomes empty.
// Returns the position in `path` where the result starts. With an output
// buffer, the result is also copied there (cut at a whole character to fit).
char* RelativePart(const char* path, char* out = nullptr, size_t outSize = 0);
char16_t* RelativePart(const char16_t* path, char16_t* out = nullptr, size_t outUnits = 0);

// False for an empty name, a colon from the third character on, a control
// character, or any of ? * < > | ".
bool IsValidName(const char* name);
// Replaces what IsValidName rejects by '_' (a drive colon in second place
// stays).
void MakeValidName(char* name);

}  // namespace zeq
