/*
 * Drives the installer from the command line to the exit code. StartUp fills the settings, and
 * RunMainFlow installs the dialog-backed front end and prompts and loads the message table. It
 * then runs the start dialog, runs the final script phase when nothing stopped or failed, and
 * undoes the set-up in reverse order. Script loading, extraction and script phases go through a
 * replaceable FlowSteps table, so a test can drive the flow without an archive.
 */
#include "app/main_flow.h"

#include "app/archive_phases.h"
#include "app/command_line.h"
#include "app/install_actions.h"
#include "app/message_table.h"
#include "app/module_signature.h"
#include "app/next_volume_prompt.h"
#include "app/password_dialog.h"
#include "app/replace_prompt.h"
#include "app/sfx_settings.h"
#include "app/start_dialog.h"
#include "base/dialog_state.h"
#include "base/error_state.h"
#include "base/frontend.h"
#include "base/lead_bytes.h"
#include "platform/process.h"

namespace zeq {

namespace {

constexpr FlowSteps kRealSteps = {LoadScript, RunExtraction, RunScriptPhase};
// Points at the real steps unless SetFlowSteps has installed a caller's table, which must outlive
// its use here.
const FlowSteps* gSteps = &kRealSteps;

}  // namespace

const FlowSteps& CurrentFlowSteps() {
  return *gSteps;
}
void SetFlowSteps(const FlowSteps* steps) {
  gSteps = steps != nullptr ? steps : &kRealSteps;
}

void RunPhase(DialogWindow* window, ScriptPhase phase) {
  gSteps->runScriptPhase(window, Settings().scriptText.c_str(), phase);
}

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
  // A run that has a stop request but no recorded failure reports Cancelled; any other recorded
  // code is kept.
  if (RecordedExitCode() == ExitCode::Ok && Dialog().stopRequest != 0) {
    RecordExitCode(ExitCode::Cancelled);
  }
  Dialog().stopRequest = 2;
  return static_cast<int>(RecordedExitCode());
}

int RunMainFlow(Dialogs& dialogs) {
  KeepModuleSignature();
  ProcessLeadBytes();
  StartUp();
  // Log lines, boxes, progress and the fatal end go to the dialogs.
  DialogFrontend frontend(dialogs);
  SetFrontend(&frontend);
  // Encrypted headers (while the script is read) and files ask through it.
  DialogPasswordPrompt passwordPrompt(dialogs);
  SetPasswordPrompt(&passwordPrompt);
  DialogVolumePrompt volumePrompt(dialogs);
  SetNextVolumePrompt(&volumePrompt);
  // Files that exist are replaced, kept or renamed as the user says.
  DialogReplacePrompt replacePrompt(dialogs);
  SetReplacePrompt(&replacePrompt);
  dialogs.SetUp();
  // The block is loaded before right-to-left detection, because DetectRightToLeft looks up an
  // entry in it.
  LoadMessageBlock(Messages(), Settings().modulePath.c_str());
  DetectRightToLeft(Messages(), dialogs.HasRightToLeftDialog());
  UseMessageTable();

  dialogs.RunStartDialog();
  // The start dialog has ended, so its window is no longer kept as the main window.
  Dialog().mainWindow = nullptr;

  // The final script phase runs only when no stop was requested and no error line was shown.
  if (Dialog().stopRequest == 0 && Dialog().shownErrors == 0) {
    RunPhase(nullptr, ScriptPhase::PhaseFinal);
  }
  dialogs.TearDown();
  if (Settings().tempMode) RemoveTempFolder();
  if (Settings().scriptLength > 0) {
    Settings().scriptText.clear();
    Settings().scriptText.shrink_to_fit();
  }
  int code = FinalExitCode();
  // Each prompt is uninstalled before its answer is wiped, and all of them before the locals they
  // point at go out of scope; the front end is removed last.
  SetPasswordPrompt(nullptr);
  passwordPrompt.Wipe();
  WipePasswords();
  SetNextVolumePrompt(nullptr);
  SetReplacePrompt(nullptr);
  SetFrontend(nullptr);
  return code;
}

}  // namespace zeq
