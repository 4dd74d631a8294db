// The sub-blocks that belong to the file extracted before them, handed over
// by name: "ACL" (security descriptor) and "STM" (alternate data stream).
#pragma once

namespace zeq {

struct ExtractOptions;
class ArchiveReader;

// Dispatches the reader's current sub-block: "ACL" when the options ask for
// security to be restored, "STM" always, any other name is left alone.
// `wide` is null when the entry has no wide name.
void ApplyFileSubBlock(const ExtractOptions& options, ArchiveReader& reader, const char* name,
                       const char16_t* wide);

}  // namespace zeq
