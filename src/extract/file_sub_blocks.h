// The sub-blocks that belong to the file extracted before them, handed over
// by name: "ACL" (security descriptor) and "STM" (alternate data stream).
#pragma once

#include "extract/extract_job.h"

namespace zeq {

struct ExtractOptions;
class ArchiveReader;

// Dispatches the reader's current sub-block: "ACL" when the options ask for
// security to be restored, "STM" always, any other name is left alone.
void ApplyFileSubBlock(const ExtractOptions& options, ArchiveReader& reader, const char* name,
                       const char16_t* wide);

// The extraction's handler for them.
SubBlockHandler& FileSubBlocks();

}  // namespace zeq
