#include "app/main_flow.h"

#include "app/command_line.h"
#include "app/sfx_settings.h"
#include "base/dialog_state.h"
#include "base/error_state.h"
#include "platform/process.h"

namespace zeq {

void StartUp() {
  SfxSettings& s = Settings();
  CommandLineSwitches sw = ParseCommandLine(os::CommandLine());
  s.switchTail = sw.switchTail;
  if (sw.silent) {
    s.silentMode = 1;
    s.silentFromCommandLine = true;
  }
  s.modulePath = os::ModulePath();
  // Programs started later find the archive through it.
  os::SetEnvironment("sfxname", s.modulePath.c_str());
}

int FinalExitCode() {
  if (RecordedExitCode() == ExitCode::Ok && Dialog().stopRequest != 0) {
    RecordExitCode(ExitCode::Cancelled);
  }
  Dialog().stopRequest = 2;
  return static_cast<int>(RecordedExitCode());
}

}  // namespace zeq
