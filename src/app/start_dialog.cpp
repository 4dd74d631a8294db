#include "app/start_dialog.h"

#include "app/install_actions.h"
#include "app/main_flow.h"
#include "app/password_dialog.h"
#include "app/script_phase.h"
#include "app/sfx_settings.h"
#include "base/dialog_state.h"
#include "base/error_state.h"
#include "base/format.h"
#include "base/message_log.h"
#include "base/messages.h"

namespace zeq {

namespace {

constexpr size_t kPathLimit = 1023;

void InstallCommand(Dialogs& d) {
  DialogState& state = Dialog();
  std::string destination = d.DestinationText().substr(0, kPathLimit);
  if (state.finished) {
    // After errors the button reads "Close".
    if (state.fatalStop) state.stopRequest = 2;
    d.EndDialog(1);
    return;
  }
  if (state.shownErrors == 0) d.ClearText();
  d.CreateFolders(destination);
  if (!d.EnterFolder(destination)) {
    char text[2048];
    FormatText(text, sizeof text, "\"%s\"\n%s", destination.c_str(),
               LoadMessage(kMsgFolderNotAccessible));
    d.ShowMessageBox(text, LoadMessage(kMsgError), kBoxExclamation);
    RecordExitCode(ExitCode::Warning);
    ++state.shownErrors;
    d.EndDialog(0);
    return;
  }
  SaveDestination(destination);
  state.extracting = true;
  d.EnableControl(kCtlBrowse, false);
  d.EnableControl(kCtlDestination, false);
  d.EnableControl(kCtlInstall, false);
  RunPhase(&d, ScriptPhase::PhaseInstall);
  RunPhase(&d, ScriptPhase::PhaseBeforeExtract);
  CurrentFlowSteps().runExtraction();
  RunPhase(&d, ScriptPhase::PhaseAfterExtract);
  d.EnableControl(kCtlInstall, true);
  state.extracting = false;

  if (state.shownErrors == 0) {
    d.EndDialog(1);
    return;
  }
  // The dialog stays open so that the log can be read; Install now closes it.
  state.finished = true;
  d.SetControlText(kCtlInstall, LoadMessage(kMsgClose));
  int32_t summary = kMsgErrorsEncountered;
  if (RecordedExitCode() == ExitCode::CreateFailed) summary = kMsgFilesNotCreated;
  if (RecordedExitCode() == ExitCode::DamagedData) summary = kMsgFilesCorrupt;
  d.ShowMessageBox(LoadMessage(summary), LoadMessage(kMsgError), kBoxExclamation);
}

void CancelCommand(Dialogs& d) {
  DialogState& state = Dialog();
  // A running extraction notices the request at its next stop check.
  if (state.extracting) state.stopRequest = 1;
  if (!state.extracting || state.shownErrors == 0) {
    state.stopRequest = 2;
    d.EndDialog(0);
  }
}

void BrowseCommand(Dialogs& d) {
  std::string path = d.DestinationText();
  if (d.BrowseForFolder(LoadMessage(kMsgSelectDestination), path)) {
    d.SetDestinationText(path.c_str());
  }
}

}  // namespace

std::string DefaultIntroText() {
  std::string text;
  for (int32_t id = kMsgIntroFirst; id <= kMsgIntroLast; ++id) {
    text += ' ';
    text += LoadMessage(id);
  }
  return text;
}

void StartDialogInit(Dialogs& d) {
  DialogState& state = Dialog();
  SfxSettings& settings = Settings();
  ScriptTexts& texts = ScriptOutput();

  state.mainWindow = d.Handle();
  d.PrepareWindow();
  d.SetDestinationText(d.CurrentFolder().c_str());
  d.EnableAutoComplete();

  state.logStarted = false;
  CurrentFlowSteps().loadScript();
  const bool hasScript = settings.scriptLength > 0;
  if (hasScript) RunPhase(&d, ScriptPhase::PhaseInitial);

  // Lines written while the comment was read keep the log instead.
  if (!state.logStarted && settings.silentMode == 0) d.ShowText(DefaultIntroText().c_str());

  if (hasScript) {
    RunPhase(&d, ScriptPhase::PhaseDialog);
    if (texts.introText) {
      if (settings.silentMode == 0) d.ShowText(texts.introText->c_str());
      texts.introText.reset();
    }
    if (settings.silentMode != 1) {
      // Only an explicit Accept goes on; a dialog that could not be shown
      // does not accept a license for the user.
      if (d.RunLicenseDialog() != 1) {
        state.stopRequest = 1;
        d.EndDialog(1);
        return;
      }
    }
    RunPhase(&d, ScriptPhase::PhaseAccepted);
  }

  if (settings.silentMode == 2) d.EnableControl(kCtlDestination, false);
  if (settings.tempMode) {
    d.EnableControl(kCtlBrowse, false);
    d.EnableControl(kCtlDestination, false);
  }
  if (settings.silentMode != 0 && state.stopRequest == 0) {
    // Fully silent: the whole run happens before the dialog is first shown.
    if (settings.silentMode == 1) {
      StartDialogCommand(d, kCtlInstall);
    } else {
      d.PostCommand(kCtlInstall);
    }
  }
}

void StartDialogCommand(Dialogs& d, int32_t id) {
  switch (id) {
    case kCtlInstall:
      InstallCommand(d);
      break;
    case kCtlCancel:
      CancelCommand(d);
      break;
    case kCtlBrowse:
      BrowseCommand(d);
      break;
    default:
      break;
  }
}

void RunEndOfWorkStep(Dialogs& d) {
  // The process ends after this step: no password is needed any more.
  WipePasswords();
  DialogState& state = Dialog();
  state.finished = true;
  if (state.mainWindow != nullptr) {
    d.SetControlText(kCtlInstall, LoadMessage(kMsgClose));
    // Install was disabled while the work ran; Close must be pressable.
    d.EnableControl(kCtlInstall, true);
  }
  state.extracting = false;
  state.fatalStop = true;
  if (state.mainWindow == nullptr) return;
  d.ShowDialog();
  // A run that showed nothing closes without waiting for the user.
  if (Settings().scriptLength == 0 && !state.logStarted) StartDialogCommand(d, kCtlInstall);
  while (state.stopRequest != 2) d.WaitForMessage();
  if (Settings().tempMode) RemoveTempFolder();
}

void DialogFrontend::AppendLogLine(bool bold, const char* text) {
  DialogState& state = Dialog();
  if (!state.logStarted) {
    dialogs_.BeginLog();
    state.logStarted = true;
  }
  dialogs_.AppendLogLine(bold, text);
}

void DialogFrontend::ShowProgress(int64_t total, int64_t position) {
  dialogs_.SetProgress(
      ProgressPercent(static_cast<uint32_t>(position), static_cast<uint32_t>(total)));
}

}  // namespace zeq
