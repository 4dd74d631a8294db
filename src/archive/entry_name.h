// The name field of a file header turned into the entry's narrow and wide
// names, and the form of a stored name shown in error lines.
#pragma once

#include <cstdint>

#include "archive/block_format.h"

namespace zeq {

// `field` holds the name bytes as stored (at most kMaxNameField of them);
// entry.name already holds the raw narrow copy. Fills entry.wideName and
// clears UnicodeName when no wide name results.
void DecodeEntryName(FileEntry& entry, const uint8_t* field, uint32_t size);

// The stored (OEM) name in the form error lines show.
void ShownEntryName(const char* oemName, char* out, int capacity);

}  // namespace zeq
