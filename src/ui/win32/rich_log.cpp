/*
 * Swaps a dialog's placeholder control for a rich edit in the same place, z-order and font, and
 * appends log lines to it, either plain or as bold red error lines. Each append puts the caret at
 * the end, sets the selection's character format there and then inserts, so a style applies only
 * to the newly inserted text.
 */
#include "ui/win32/rich_log.h"

#include <richedit.h>

#include <string>

namespace zeq::win {

namespace {

constexpr DWORD kRichEditStyle = 0x50A10844;  // child, visible, border, vscroll, tab stop,
                                              // read-only, auto-vscroll, multi-line
constexpr WPARAM kFarEnd = 100000000;         // beyond any text: no length query needed
// 4 MiB (4 × 1024 × 1024) of text, set with EM_EXLIMITTEXT once the control is made.
constexpr LPARAM kTextLimit = 4194304;
constexpr COLORREF kErrorColour = 0x0000A0;  // red 160

void CaretToEnd(HWND control) {
  SendMessageA(control, EM_SETSEL, kFarEnd, kFarEnd);
}

}  // namespace

void ReplaceWithRichEdit(HWND dialog, int id, HINSTANCE instance) {
  HWND old = GetDlgItem(dialog, id);
  if (old == nullptr) return;
  RECT r;
  GetWindowRect(old, &r);
  // Turns the screen rectangle into the dialog's client coordinates.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // The old control gives up its ID so that the new one can take it; if creation fails, it gets
  // the ID back.
  SetWindowLongPtrA(old, GWLP_ID, 0);
  HWND rich = CreateWindowExA(0, "RichEdit", "", kRichEditStyle, r.left, r.top,
                              r.right - r.left + 1, r.bottom - r.top + 1, dialog,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (rich == nullptr) {
    SetWindowLongPtrA(old, GWLP_ID, id);
    return;
  }
  // Placed right after the old control in the z-order, so the dialog's tab order stays as it was.
  SetWindowPos(rich, old, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
  DestroyWindow(old);
  LRESULT font = SendMessageA(dialog, WM_GETFONT, 0, 0);
  if (font != 0) SendMessageA(rich, WM_SETFONT, static_cast<WPARAM>(font), 0);
  SendMessageA(rich, EM_EXLIMITTEXT, 0, kTextLimit);
}

void EmptyTextControl(HWND control) {
  // Selecting 0 to -1 takes in the whole text, and replacing it with nothing empties the control
  // in one edit.
  SendMessageA(control, EM_SETSEL, 0, -1);
  SendMessageA(control, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
}

void AppendRichLine(HWND control, bool bold, const char* text) {
  if (control == nullptr) return;
  CaretToEnd(control);
  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  SendMessageA(control, EM_GETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&format));
  format.bPitchAndFamily = 0;
  format.dwMask = CFM_BOLD;
  if (bold) {
    // CFE_AUTOCOLOR has to be cleared, or the explicit crTextColor would not be used.
    format.dwEffects = (format.dwEffects & ~CFE_AUTOCOLOR) | CFE_BOLD;
    format.crTextColor = kErrorColour;
    format.dwMask |= CFM_COLOR;
  }
  SendMessageA(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  if (!bold) {
    // The line break takes the line's own plain style: one insertion (and
    // one repaint) for both.
    std::string line = text;
    line += "\r\n";
    SendMessageA(control, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(line.c_str()));
    return;
  }
  // The caret stays at the end after an insertion there.
  SendMessageA(control, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
  // What follows is plain again.
  format.dwEffects = (format.dwEffects | CFE_AUTOCOLOR) & ~CFE_BOLD;
  SendMessageA(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  // The break after an error line goes in with the plain format, so the bold red ends with the
  // text.
  SendMessageA(control, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\r\n"));
}

}  // namespace zeq::win
