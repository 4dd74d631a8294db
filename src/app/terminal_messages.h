// The terminal's forms of the built-in texts that speak of Windows, buttons
// and windows. Kept beside the flow so that the archiver's translation
// template can list them too.
#pragma once

#include <cstdint>

namespace zeq {

// For SetMessageVariant: the terminal's text of `id`, or null.
const char* TerminalMessage(int32_t id);

}  // namespace zeq
