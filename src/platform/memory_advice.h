// Hints to the system about how the program uses large blocks of memory.
#pragma once

#include <cstddef>

namespace zeq {

// The block is read and written at random across its whole size (a context
// model's arena): back it with large pages where the system offers them, so
// that lookups miss the address translation caches less often. Only a hint.
void AdviseRandomAccess(void* block, size_t size);

}  // namespace zeq
