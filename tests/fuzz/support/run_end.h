// A fuzz input may end the run the way the program ends (out of memory, a
// volume that is absent, a read failure): instead of the process, only that
// input ends, and the next starts from a clean error and dialog state.
// Blocks above kLargestBlock are refused, as on a machine short of memory:
// a PPM model of up to 256 MB asked for by a mutated byte would cost the
// sanitizer's bookkeeping more than the rest of the input.
#pragma once

#include <cstddef>

#include "base/dialog_state.h"
#include "base/error_state.h"
#include "base/memory.h"

namespace zeq::fuzz {

struct RunEnded {};

inline constexpr size_t kLargestBlock = size_t{16} << 20;

// Runs `body` with the program's end turned into the end of this input.
template <typename Body>
void RunOneInput(Body&& body) {
  SetProcessEndHook([](int) { throw RunEnded{}; });
  SetAllocationFailureHook([](size_t size) { return size > kLargestBlock; });
  try {
    body();
  } catch (const RunEnded&) {
  }
  ResetErrorState();
  ResetDialogState();
}

}  // namespace zeq::fuzz
