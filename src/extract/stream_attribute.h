// Where files have no alternate data streams (Linux and other POSIX
// systems), an "STM" sub-block becomes the extended attribute
// "user.<stream name>" of its file. Its data is read and checked exactly as
// a stream's; a file system that refuses the attribute costs a warning, shown
// once per run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeq {

class ArchiveReader;

// Linux keeps attribute values of at most 64 KiB.
inline constexpr uint32_t kMaxAttributeValue = 65536;

// "user.<name>" (UTF-8) from the stored stream name (UTF-16LE bytes): a
// colon, the name, and optionally the stream type ":$DATA". False for
// anything else.
bool StreamAttributeName(const uint8_t* nameBytes, size_t byteCount, std::string& attribute);

void WriteStreamAttribute(ArchiveReader& reader, const char* name, const char16_t* wide);

// The next refusal shows its line again (a new run, or a test).
void ResetStreamAttributeWarning();

}  // namespace zeq
