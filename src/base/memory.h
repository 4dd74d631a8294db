// The process heap: every allocation of the program goes through these three.
#pragma once

#include <cstddef>

namespace zeq {

// An uncleared block, or null on failure.
void* MemAlloc(size_t size);
// Null is ignored.
void MemFree(void* block);
// Resizes a block (allocates one when `block` is null); null on failure, the
// old block then stays valid.
void* MemRealloc(void* block, size_t size);

}  // namespace zeq
