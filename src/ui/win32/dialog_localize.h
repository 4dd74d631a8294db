// Translation, resizing and right-to-left layout of the dialogs from the
// message block. Every dialog procedure hands each message to DialogHook
// first; the hook never consumes one.
#pragma once

#include <windows.h>

namespace zeq::win {

void DialogHook(HWND dialog, UINT message, const char* dialogName);
void LocalizeDialog(HWND dialog, const char* dialogName);

// The string-table texts from the program's resources (LoadStringA).
void UseStringResources(HINSTANCE instance);

}  // namespace zeq::win
