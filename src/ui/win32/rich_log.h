// The start dialog's text control as the message log: a rich edit control
// in place of the template's edit control, and lines appended at its end.
#pragma once

#include <windows.h>

namespace zeq::win {

// Replaces the control by a read-only rich edit control with the same id,
// place and font; the old control stays when the rich edit cannot be made.
void ReplaceWithRichEdit(HWND dialog, int id, HINSTANCE instance);

// Selects everything and replaces it by nothing.
void EmptyTextControl(HWND control);

// One line at the end; bold lines are dark red (a plain edit control shows
// every line alike).
void AppendRichLine(HWND control, bool bold, const char* text);

}  // namespace zeq::win
