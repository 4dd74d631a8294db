// The dialogs' texts as the terminal shows them (the terminal's forms of the
// built-in texts are in app/terminal_messages.h).
#pragma once

#include <string>

namespace zeq::tty {

// A text of the Windows dialog `dialog` as the terminal shows it: translated
// by the message block (the dialog's name is the context) and without the
// '&' that marks a key in a dialog.
std::string DialogText(const char* dialog, const char* english);

// A path or a text naming entries as the terminal shows it: the program
// writes paths with '\\', the terminal with '/'.
std::string NativePath(std::string path);

}  // namespace zeq::tty
