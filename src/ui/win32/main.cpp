// The installer on Windows: a GUI program whose dialogs come from resources.
#include <windows.h>

#include "app/main_flow.h"
#include "platform/process.h"
#include "ui/win32/win32_dialogs.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  zeq::win::Win32Dialogs dialogs(instance);
  zeq::os::ExitProcess(zeq::RunMainFlow(dialogs));
}
