// The terminal's forms of the built-in texts, and the dialogs' texts as the
// terminal shows them.
#pragma once

#include <cstdint>
#include <string>

#include "app/terminal_messages.h"

namespace zeq::tty {

using ::zeq::TerminalMessage;

// A text of the Windows dialog `dialog` as the terminal shows it: translated
// by the message block (the dialog's name is the context) and without the
// '&' that marks a key in a dialog.
std::string DialogText(const char* dialog, const char* english);

}  // namespace zeq::tty
