// The installer on POSIX systems: the same flow as the Windows program, with
// the terminal in place of the dialogs.
#include "app/archive_phases.h"
#include "app/main_flow.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  zeq::os::SetArguments(argc, argv);
  zeq::StartUp();
  zeq::LoadScript();
  zeq::RunExtraction();
  zeq::os::ExitProcess(zeq::FinalExitCode());
}
