// "STM" sub-blocks: the contents of an alternate data stream of the file
// extracted before them. NTFS takes them as streams; elsewhere they become
// extended attributes (stream_attribute.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

class ArchiveReader;

// A stream path is the file's wide name (with one unit of prefix room) and
// the stream name; it must stay below this many units.
inline constexpr size_t kStreamPathCapacity = 1026;

enum class StreamPathResult {
  Formed,
  TooLong,  // the path would reach kStreamPathCapacity units
  BadName,  // the stored name is no stream name: it could name another file
};

// Forms "<file>:<stream>" from the file's wide name and the stream name as
// stored (UTF-16LE bytes, `byteCount` of them; an odd last byte is dropped).
// A one-character file name is written ".\x", so that the colon after it is
// no drive separator. The stored name brings its own colon; it must name a
// stream of this file: a colon first, a name after it, no separators.
StreamPathResult FormStreamPath(const char16_t* fileName, const uint8_t* nameBytes,
                                size_t byteCount, char16_t out[kStreamPathCapacity]);

// Writes the current sub-block's data into the stream of the named file,
// putting back the file's read-only bit and its three times afterwards. Off
// NTFS the stream becomes an extended attribute.
void WriteStream(ArchiveReader& reader, const char* name, const char16_t* wide);

}  // namespace zeq
