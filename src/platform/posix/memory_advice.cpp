#include "platform/memory_advice.h"

#include <sys/mman.h>

#include <cstdint>

namespace zeq {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

size_t LargePageAlignment() {
#ifdef MADV_HUGEPAGE
  return kLargePage;
#else
  return 0;
#endif
}

void AdviseRandomAccess(void* block, size_t size) {
#ifdef MADV_HUGEPAGE
  // Large pages cover whole aligned 2 MB ranges: advise the inside of the block.
  constexpr uintptr_t kLarge = kLargePage;
  uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kLarge - 1) & ~(kLarge - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kLarge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

}  // namespace zeq
