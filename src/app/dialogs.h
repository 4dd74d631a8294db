// The contract between the installer's dialog logic and whatever shows the
// dialogs: Windows dialogs from resource templates, the terminal, or a test
// script. The logic (start dialog, license dialog, end of work) is written
// once against these calls; a front end only turns its own events (window
// messages, key presses, scripted actions) into the logic's entry points and
// carries out the calls below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeq {

// Control ids of the dialog templates.
enum DialogControl : int32_t {
  kCtlInstall = 1,  // IDOK: Install, later Close; Accept in the license dialog
  kCtlCancel = 2,   // IDCANCEL: Cancel; Decline in the license dialog
  kCtlDestination = 101,
  kCtlBrowse = 102,
  kCtlText = 103,
  kCtlProgress = 104,
  kCtlBitmap = 105,
};

// Results of the replace prompt ("REPLACEFILEDLG").
enum ReplaceAnswer : int32_t {
  AnswerYes = 1,
  AnswerNo = 2,
  AnswerYesToAll = 3,
  AnswerRename = 4,
  AnswerCancel = 5,
  AnswerNoToAll = 6,
};

// The rename prompt takes at most this many characters.
constexpr size_t kNewNameLimit = 79;

// What every dialog of the program offers to the logic and to the script.
class DialogWindow {
 public:
  virtual ~DialogWindow() = default;
  // The native window (or any non-null token) while the dialog exists.
  virtual void* Handle() = 0;
  virtual void SetCaption(const char* text) = 0;
  virtual void SetControlText(int32_t id, const char* text) = 0;
  virtual void EnableControl(int32_t id, bool enable) = 0;
  // One more entry in a control's drop-down list.
  virtual void AddListItem(int32_t /*id*/, const char* /*text*/) {}
  // Shows a text (HTML or plain) over the dialog's text control; where no
  // HTML view exists it is shown as plain text in the control itself.
  virtual void ShowText(const char* text) = 0;
  virtual void EndDialog(int32_t result) = 0;
};

// The start dialog and the services its logic needs from the front end.
class Dialogs : public DialogWindow {
 public:
  // Process set-up before the start dialog (icon, bitmap, UI libraries,
  // viewers) and its release afterwards.
  virtual void SetUp() {}
  virtual void TearDown() {}
  // The program carries a dialog resource named "RTL": dialogs are laid out
  // right to left whatever the message block says.
  virtual bool HasRightToLeftDialog() { return false; }

  // Runs the start dialog modally: the front end calls StartDialogInit, then
  // StartDialogCommand for each command, until EndDialog. Returns the result.
  virtual int32_t RunStartDialog() = 0;
  // Runs the license dialog modally over the start dialog: the front end
  // calls LicenseDialogInit with it and LicenseDialogCommand for its
  // commands. 1 accepted, 0 declined, -1 when it could not be shown.
  virtual int32_t RunLicenseDialog() = 0;

  // Window set-up at the start of the start dialog: icon, bitmap, the rich
  // text log in place of the text control.
  virtual void PrepareWindow() {}
  // Shows the dialog (after a fatal end, so that the log can be read).
  virtual void ShowDialog() {}

  virtual std::string DestinationText() = 0;
  virtual void SetDestinationText(const char* text) = 0;
  // One more entry in the destination's drop-down list.
  virtual void AddDestinationChoice(const char* /*text*/) {}
  void AddListItem(int32_t id, const char* text) override {
    if (id == kCtlDestination) AddDestinationChoice(text);
  }
  virtual void EnableAutoComplete() {}

  // Empties the text control and gives it the focus (Install pressed).
  virtual void ClearText() = 0;
  // The first log line: the text view goes, the text control is emptied and
  // becomes the message log.
  virtual void BeginLog() = 0;
  // One log line; error lines are bold and dark red.
  virtual void AppendLogLine(bool bold, const char* text) = 0;
  virtual void SetProgress(uint32_t percent) = 0;

  // A modal box (styles and answers of base/frontend.h), owned by the start
  // dialog while it exists.
  virtual int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style) = 0;
  // Lets the user pick a folder; false when none was chosen.
  virtual bool BrowseForFolder(const char* title, std::string& path) = 0;
  // Asks for the volume `path` that was not found: true (OK) to try again
  // with `path` as it is then, false (Cancel) when the volume is absent.
  // Without a way to ask, the volume is absent.
  virtual bool AskNextVolume(std::string& /*path*/) { return false; }

  // Handles at most one pending event without waiting.
  virtual void PumpOneMessage() = 0;
  // Waits for an event and handles it (used while waiting for Close).
  virtual void WaitForMessage() = 0;
  // Queues a command to run once the dialog is up.
  virtual void PostCommand(int32_t id) = 0;

  // The password prompt ("GETPASSWORD1") for the named archive or file:
  // masked entry into `password` (capacity bytes with the terminator).
  // 1 OK, 0 Cancel, -1 when no one can be asked.
  virtual int32_t RunPasswordDialog(const char* /*name*/, char* /*password*/, size_t /*capacity*/) {
    return -1;
  }

  // The replace prompt ("REPLACEFILEDLG") for the existing `name`, beside
  // the archived file's size and DOS time (date high, time low). A
  // ReplaceAnswer, or 0 when no one can be asked.
  virtual int32_t RunReplaceDialog(const char* /*name*/, uint64_t /*newFileSize*/,
                                   uint32_t /*newFileTime*/) {
    return 0;
  }
  // The rename prompt ("RENAMEDLG"): `name` (capacity bytes) shows the
  // current name and receives the typed one (at most kNewNameLimit
  // characters). 1 OK, 0 Cancel, -1 when no one can be asked.
  virtual int32_t RunRenameDialog(char* /*name*/, size_t /*capacity*/) { return -1; }

  // Folder services of the Install command.
  virtual std::string CurrentFolder() = 0;
  // Creates every folder of the path, the last one included; reports nothing.
  virtual void CreateFolders(const std::string& path) = 0;
  // Makes the folder current; false when it cannot be entered.
  virtual bool EnterFolder(const std::string& path) = 0;
};

}  // namespace zeq
