// The pieces of DeleteByMask that decide without touching the disk.
#pragma once

#include <string>

namespace zeq {

// A drive root, a UNC share, or any folder name shorter than four
// characters: there a wildcard Delete stops at the first folder it meets.
bool IsRootFolder(const char* folder);

// The first "<path>.<n>.tmp" (n = 0, 1, ...) that `exists` denies; empty
// when none is free within a sane number of tries.
std::string MoveAsideName(const std::string& path, bool (*exists)(const std::string&));

// A Delete value names something inside the folder it is applied to: not
// absolute, no drive, no ".." component.
bool StaysInsideFolder(const char* value);

// DeleteByMask with the current folder given, and whether it counts as a
// root (IsRootFolder), instead of taken from the process.
void DeleteByMaskIn(const std::string& folder, const char* value, bool atRoot);

}  // namespace zeq
