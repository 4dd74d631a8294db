#include "base/memory.h"

#include <cstdlib>

namespace zeq {

namespace {
AllocationFailureHook gFailureHook = nullptr;
}  // namespace

void SetAllocationFailureHook(AllocationFailureHook hook) {
  gFailureHook = hook;
}

// A zero-byte request still gets a block of its own: a null result always
// means failure.
void* MemAlloc(size_t size) {
  if (gFailureHook != nullptr && gFailureHook(size)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void MemFree(void* block) {
  std::free(block);
}

void* MemRealloc(void* block, size_t size) {
  if (block == nullptr) return MemAlloc(size);
  if (gFailureHook != nullptr && gFailureHook(size)) return nullptr;
  return std::realloc(block, size == 0 ? 1 : size);
}

}  // namespace zeq
