// Small services of the Windows dialogs: the UI libraries, the system
// version, the destination field's completion, the folder picker, grouped
// numbers and the message pump.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zeq::win {

// Rich edit libraries stay loaded until FreeUiModules; common controls are
// initialised.
void LoadUiModules();
void FreeUiModules();

// Major version on the NT platform, 0 elsewhere.
int32_t OsMajorVersion();

void EnableControl(HWND dialog, int id, bool enable);

// File-system completion for an edit field, or the edit inside a combo box.
void EnableAutoComplete(HWND window);

// `path` has room for 1024 bytes; true when it received a folder.
bool BrowseForFolder(HWND owner, const char* title, char* path);

// The number with the locale's thousands separator ("1.000" in German);
// `out` has room for at least 20 bytes.
void FormatGroupedNumber(int32_t number, char* out);
// The same for a file size of any magnitude; `out` has room for 32 bytes.
void FormatGroupedSize(uint64_t number, char* out);

// Handles the pending messages, at most `limit` of them; `dialog` gets its
// keyboard handling.
void PumpPendingMessages(HWND dialog, int limit);
// Waits for one message and handles it.
void WaitAndPumpMessage(HWND dialog);

}  // namespace zeq::win
