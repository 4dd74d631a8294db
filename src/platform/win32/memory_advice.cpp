#include "platform/memory_advice.h"

namespace zeq {

// Large pages need a privilege an installer does not have: nothing to do.
void AdviseRandomAccess(void*, size_t) {}

size_t LargePageAlignment() {
  return 0;
}

}  // namespace zeq
