/*
 * Adapts dialog texts and paths for the terminal.
 */
#include "ui/tty/tty_messages.h"

#include "app/message_table.h"
#include "base/path.h"

namespace zeq::tty {

std::string DialogText(const char* dialog, const char* english) {
  char text[1024];
  TranslateText(Messages(), text, sizeof text, english, dialog, kDialogKind);
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    // Each '&' before another character is dropped and that character kept, so "Bro&wse..." reads
    // "Browse..." and "&&" gives one '&'.
    if (*p == '&' && p[1] != '\0') ++p;
    out += *p;
  }
  return out;
}

std::string NativePath(std::string path) {
  ToSlashes(path.data());
  return path;
}

}  // namespace zeq::tty
