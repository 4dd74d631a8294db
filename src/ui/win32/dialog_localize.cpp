/*
 * Translates each dialog's caption and child texts through the message block and, when the block
 * scales that dialog, resizes the window and moves every child to fit. DialogHook drives this:
 * WM_SETFONT, which arrives before WM_INITDIALOG, mirrors the layout for a right-to-left language,
 * and WM_INITDIALOG localizes. UseStringResources makes message loading read the program's string
 * table.
 */
#include "ui/win32/dialog_localize.h"

#include "app/message_table.h"
#include "base/messages.h"

namespace zeq::win {

namespace {

constexpr int kTextBuffer = 1024;
constexpr int kMaxChildren = 512;
constexpr UINT kResizeFlags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER;
constexpr UINT kPlaceFlags = SWP_NOZORDER | SWP_NOOWNERZORDER;

HINSTANCE gStringInstance = nullptr;

// A missing or failed string gives an empty text, never what LoadStringA may have left in the
// buffer.
void LoadStringText(int32_t id, char* buffer, size_t capacity) {
  buffer[0] = '\0';
  if (LoadStringA(gStringInstance, static_cast<UINT>(id), buffer, static_cast<int>(capacity)) <=
      0) {
    buffer[0] = '\0';
  }
}

void TranslateWindowText(HWND window, const char* dialogName) {
  char text[kTextBuffer];
  // A window with no readable text is left alone; otherwise the translation rewrites the buffer in
  // place.
  if (GetWindowTextA(window, text, sizeof text) <= 0) return;
  TranslateText(Messages(), text, sizeof text, text, dialogName, kDialogKind);
  SetWindowTextA(window, text);
}

PlainRect Plain(const RECT& r) {
  return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

void UseStringResources(HINSTANCE instance) {
  gStringInstance = instance;
  SetMessageSource(LoadStringText);
}

void DialogHook(HWND dialog, UINT message, const char* dialogName) {
  if (message == WM_SETFONT) {
    if (Messages().rightToLeft) {
      LONG style = GetWindowLongA(dialog, GWL_EXSTYLE);
      SetWindowLongA(dialog, GWL_EXSTYLE, style | WS_EX_LAYOUTRTL);
    }
  } else if (message == WM_INITDIALOG) {
    LocalizeDialog(dialog, dialogName);
  }
}

void LocalizeDialog(HWND dialog, const char* dialogName) {
  const DialogScaling scale = DialogScale(Messages(), dialogName);
  RECT window = {}, client = {};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  // dx and dy are how much the window exceeds its client area; e.g. a window 300 wide (right minus
  // left) with a client 290 wide gives dx = 301 - 290 = 11.
  int32_t dx = (window.right - window.left + 1) - client.right;
  int32_t dy = (window.bottom - window.top + 1) - client.bottom;
  if (scale.changes) {
    // The percentages apply to the client size only; e.g. a client 200 high at 150 becomes 300
    // high, plus dy for the frame.
    SetWindowPos(dialog, nullptr, 0, 0, client.right * static_cast<int32_t>(scale.width) / 100 + dx,
                 client.bottom * static_cast<int32_t>(scale.height) / 100 + dy, kResizeFlags);
  }
  TranslateWindowText(dialog, dialogName);
  dy -= GetSystemMetrics(SM_CYDLGFRAME);
  HWND first = GetWindow(dialog, GW_CHILD);
  HWND child = first;
  // The walk over the sibling list ends at its end, after kMaxChildren windows, or when it comes
  // back round to the first child.
  for (int n = 0; child != nullptr && n < kMaxChildren; ++n) {
    TranslateWindowText(child, dialogName);
    if (scale.changes) {
      RECT r = {};
      GetWindowRect(child, &r);
      ScaledRect s = ScaleChildRect(Plain(r), Plain(window), dx, dy, scale);
      SetWindowPos(child, nullptr, s.x, s.y, s.cx, s.cy, kPlaceFlags);
    }
    child = GetWindow(child, GW_HWNDNEXT);
    if (child == first) break;
  }
}

}  // namespace zeq::win
