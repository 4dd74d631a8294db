// The start and license dialogs in a terminal: a header with the caption and
// the text, the destination with a way to change it, Install and Cancel as
// answers to a prompt, a progress bar, and the log as lines on the output
// (error lines bold red on a terminal). Ctrl-C is the Cancel button. Without
// a terminal on the input nothing ever waits: no one is there to press
// Install, so the dialog is cancelled unless the run is silent.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "app/dialogs.h"

namespace zeq {

class TtyDialogs : public Dialogs {
 public:
  TtyDialogs();

  void* Handle() override { return this; }
  void SetCaption(const char* text) override { caption_ = text; }
  void SetControlText(int32_t id, const char* text) override;
  void EnableControl(int32_t id, bool enable) override;
  void ShowText(const char* text) override;
  void EndDialog(int32_t result) override;

  void SetUp() override;
  void TearDown() override;
  int32_t RunStartDialog() override;
  int32_t RunLicenseDialog() override;
  void ShowDialog() override;

  std::string DestinationText() override { return destination_; }
  void SetDestinationText(const char* text) override {
    if (!destinationForced_) destination_ = text;
  }
  // The destination given on the command line: the script and the user
  // cannot change it.
  void ForceDestination(const std::string& path);
  // The folder the files went into; empty when none was entered.
  const std::string& InstalledInto() const { return installedInto_; }

  void ClearText() override { text_.clear(); }
  void BeginLog() override {}
  void AppendLogLine(bool bold, const char* text) override;
  void SetProgress(uint32_t percent) override;

  int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style) override;
  bool BrowseForFolder(const char* title, std::string& path) override;
  bool AskNextVolume(std::string& path) override;

  void PumpOneMessage() override;
  void WaitForMessage() override;
  void PostCommand(int32_t id) override { posted_.push_back(id); }

  // Masked on the terminal; without one, a line of piped input.
  int32_t RunPasswordDialog(const char* name, char* password, size_t capacity) override;
  // A letter for each answer; Ctrl-C is Cancel; an empty new name goes back.
  int32_t RunReplaceDialog(const char* name, uint64_t newFileSize, uint32_t newFileTime) override;
  int32_t RunRenameDialog(char* name, size_t capacity) override;

  std::string CurrentFolder() override;
  void CreateFolders(const std::string& path) override;
  bool EnterFolder(const std::string& path) override;

 private:
  // One command from the user (or from the queue) into the dialog's logic.
  void HandleNextCommand();
  int32_t AskUser();
  void Render();
  void EraseProgress();
  bool Quiet() const;
  // Says once why a run without a terminal does nothing.
  void TellNoTerminal();

  std::string caption_;
  std::string text_;  // plain text shown in the text area
  std::string destination_;
  bool destinationForced_ = false;
  std::string installedInto_;
  bool toldNoTerminal_ = false;
  std::string installLabel_;
  bool destinationEnabled_ = true;
  bool browseEnabled_ = true;
  bool ended_ = true;
  int32_t result_ = 0;
  bool rendered_ = false;
  bool interactive_;       // a user can answer on the input
  bool outTerminal_;       // the progress bar can be drawn
  bool errTerminal_;       // error lines can be coloured
  int32_t progress_ = -1;  // percentage on screen, -1 none
  std::deque<int32_t> posted_;
};

}  // namespace zeq
