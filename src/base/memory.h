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

// Test support: while set, an allocation or resize for which the hook returns
// true fails as if the heap were exhausted (the hook sees the size asked for).
using AllocationFailureHook = bool (*)(size_t size);
void SetAllocationFailureHook(AllocationFailureHook hook);

}  // namespace zeq
