// A fuzz input may end the run the way the program ends (out of memory, a
// volume that is absent, a read failure): instead of the process, only that
// input ends, and the next starts from a clean error and dialog state.
#pragma once

#include "base/dialog_state.h"
#include "base/error_state.h"

namespace zeq::fuzz {

struct RunEnded {};

// Runs `body` with the program's end turned into the end of this input.
template <typename Body>
void RunOneInput(Body&& body) {
  SetProcessEndHook([](int) { throw RunEnded{}; });
  try {
    body();
  } catch (const RunEnded&) {
  }
  ResetErrorState();
  ResetDialogState();
}

}  // namespace zeq::fuzz
