// The start dialog's logic: set-up, Install, Cancel, Browse, the end-of-run
// report and the end-of-work step of a fatal end. Front ends call these from
// their own events; everything they show goes through Dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "app/dialogs.h"
#include "base/frontend.h"

namespace zeq {

// The dialog's set-up (reads the comment and runs the early script phases;
// in silent mode the whole installation runs from here).
void StartDialogInit(Dialogs& dialogs);
// A command of the dialog: kCtlInstall, kCtlCancel or kCtlBrowse.
void StartDialogCommand(Dialogs& dialogs, int32_t id);
// Before a fatal end: Install becomes Close and the user may read the log;
// returns once the dialog has closed (at once when there is none).
void RunEndOfWorkStep(Dialogs& dialogs);

// The default instructions: messages 150 to 155, each after a blank.
std::string DefaultIntroText();

// The core's upcalls carried out by the dialogs.
class DialogFrontend : public Frontend {
 public:
  explicit DialogFrontend(Dialogs& dialogs) : dialogs_(dialogs) {}
  void AppendLogLine(bool bold, const char* text) override;
  void PumpOneMessage() override { dialogs_.PumpOneMessage(); }
  int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style) override {
    return dialogs_.ShowMessageBox(text, caption, style);
  }
  void ShowProgress(int64_t total, int64_t position) override;
  void EndOfWorkStep() override { RunEndOfWorkStep(dialogs_); }

 private:
  Dialogs& dialogs_;
};

}  // namespace zeq
