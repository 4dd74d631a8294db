/*
 * Looks up the terminal's form of a built-in text by message id, scanning a fixed table and
 * returning null for any id the table lacks.
 */
#include "app/terminal_messages.h"

namespace zeq {

namespace {

struct Entry {
  int32_t id;
  const char* text;
};

// Each id appears once, and texts 151 to 153 continue one sentence across entries.
constexpr Entry kTerminalTexts[] = {
    {127, "Errors encountered while performing the operation\nSee the lines above for details"},
    {131,
     "Some files could not be created.\nPlease close the programs that use them, check the "
     "permissions of the destination and restart this installation"},
    {150, "<ul><li>Press <b>Enter</b> to start extraction.</li><br><br>"},
    {151, "<li>Type <b>b</b> and then a path to choose the destination"},
    {152, "folder; it can also be given on the command line"},
    {153, "with --target DIR.</lI><br><br>"},
};

}  // namespace

const char* TerminalMessage(int32_t id) {
  for (const Entry& e : kTerminalTexts) {
    // An id between listed ones, such as 140, matches nothing and falls through to null.
    if (e.id == id) return e.text;
  }
  return nullptr;
}

}  // namespace zeq
