// The terminal's forms of the built-in texts that speak of Windows, buttons
// and windows.
#pragma once

#include <cstdint>

namespace zeq::tty {

// For SetMessageVariant: the terminal's text of `id`, or null.
const char* TerminalMessage(int32_t id);

}  // namespace zeq::tty
