// RunProgram: Setup and Presetup.
#include "app/install_actions.h"
#include "app/program_command.h"
#include "app/sfx_settings.h"
#include "base/dialog_state.h"
#include "base/path.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/program.h"

namespace zeq {

void RunProgram(const std::string& command, bool wait) {
  const SfxSettings& settings = Settings();
  std::string text = command;
  // The switches are appended before the split, so they end up among the parameters.
  AppendSwitchTail(text, settings.switchTail);
  ProgramCommand split = SplitProgramCommand(text, os::kSlashStartsSwitches);
  if (split.name.empty()) return;

  os::ProgramStart start;
  // ".inf" files are started with the Install verb.
  if (HasExtension(split.name.c_str(), "inf")) start.verb = "Install";
  std::string file = split.name;
  bool exists = PathExists(file);
  if (exists) {
    std::string full = os::FullPathName(file.c_str());
    if (!full.empty()) file = full;
  }
  // Presetup runs only what the destination brought along.
  if (wait && !exists && !PathExists(file + ".exe")) return;

  start.file = file.c_str();
  start.parameters = split.hasParameters ? split.parameters.c_str() : nullptr;
  os::ProgramHandle process = os::kNoProgram;
  // The first attempt uses the full path with errors hidden; the retry uses the name as written
  // and shows errors.
  if (!os::StartProgram(start, process)) {
    start.file = split.writtenName.c_str();
    start.showErrors = true;
    if (!os::StartProgram(start, process)) return;
  }
  // In temp mode Setup is waited for too, so the run goes on only after the program ends.
  if (settings.tempMode || wait) os::WaitForProgram(process, Dialog().mainWindow);
  os::CloseProgram(process);

  if (HasExtension(split.name.c_str(), "exe") || os::StartsWithoutShell(file.c_str())) return;
  // The shell may still be handing the document over.
  os::SleepMilliseconds(settings.tempMode && !wait ? 7000 : wait ? 200 : 1000);
}

}  // namespace zeq
