// Names of the volumes of a multi-volume set: the number either in the
// extension ("setup.z00", "setup.z01", ...) or right before it
// ("setup.part1.exe", "setup.part2.zeq", ...).
#pragma once

#include <cstddef>

namespace zeq {

// Turns a volume name (a buffer of `capacity` bytes, 1024 in the program)
// into the name of the next volume. `oldStyle`: the number is in the
// extension. A name that would not fit is left as it is.
void MakeNextVolumeName(char* name, bool oldStyle, size_t capacity = 1024);

// The last digit of the volume number in a new-style name; the name's first
// character when it has no digit (an empty name gives the name itself).
char* FindVolumeNumber(char* name);

}  // namespace zeq
