// The installer on POSIX systems: the same flow as the Windows program, with
// the terminal in place of the dialogs.
#include "app/main_flow.h"
#include "platform/process.h"
#include "ui/tty/tty_dialogs.h"

int main(int argc, char** argv) {
  zeq::os::SetArguments(argc, argv);
  zeq::TtyDialogs dialogs;
  zeq::os::ExitProcess(zeq::RunMainFlow(dialogs));
}
