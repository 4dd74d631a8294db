// Hints to the system about how the program uses large blocks of memory.
#pragma once

#include <cstddef>

namespace zeq {

// The block is read and written at random across its whole size (a context
// model's arena, a decoder's window): back it with large pages where the
// system offers them, so that lookups miss the address translation caches
// less often. Only a hint.
void AdviseRandomAccess(void* block, size_t size);

// The alignment at which AdviseRandomAccess can cover a block whole; 0 where
// it does nothing. A block allocated this much larger can be aligned inside.
size_t LargePageAlignment();

}  // namespace zeq
