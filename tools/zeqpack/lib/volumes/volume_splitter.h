// Splits a finished archive (or installer) into volumes of at most a given
// size. Entries whose packed data does not fit are cut into parts: every
// part but the last continues in the next volume and carries the CRC-32 of
// its own packed data; each volume but the last ends with an end block that
// announces the next. Other blocks (sub-blocks such as the comment) are never
// cut: they move whole to the next volume.
#pragma once

#include <cstdint>
#include <string>

#include "zeqpack/lib/volumes/volume_writer.h"

namespace zeq {

struct VolumeSplit {
  uint64_t volumeSize = 0;
  // Number in the extension ("a.zeq", "a.z00", ...) instead of before it
  // ("a.part1.zeq", "a.part2.zeq", ...).
  bool oldStyleNames = false;
};

// The first volume's name for the set asked for as `name`.
std::string FirstVolumeName(const std::string& name, bool oldStyleNames);

// Reads the archive in `source`, whose marker starts at `archiveStart` (the
// bytes before it, an installer's module, lead the first volume), and writes
// the volumes named from `name` through `writer`. On failure the volumes
// begun are removed and `error` tells why.
bool SplitIntoVolumes(const std::string& source, uint64_t archiveStart, const std::string& name,
                      const VolumeSplit& split, VolumeWriter& writer, std::string& error);

}  // namespace zeq
