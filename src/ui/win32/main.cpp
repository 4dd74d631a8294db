// The installer on Windows: a GUI program whose dialogs come from resources.
#include <windows.h>

#include "app/archive_phases.h"
#include "app/main_flow.h"
#include "platform/process.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  zeq::StartUp();
  zeq::LoadScript();
  zeq::RunExtraction();
  zeq::os::ExitProcess(zeq::FinalExitCode());
}
