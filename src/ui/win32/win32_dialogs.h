// The start and license dialogs as Windows dialogs from the resource
// templates "STARTDLG" and "LICENSEDLG". The dialog procedures turn window
// messages into the dialog logic's entry points; the logic's calls become
// window operations here. A run made silent on the command line builds the
// start dialog only when something must be shown or asked.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "app/dialogs.h"
#include "html/win32/html_viewer.h"
#include "ui/win32/deferred_dialog.h"
#include "ui/win32/log_batch.h"
#include "ui/win32/pump_pace.h"

namespace zeq::win {

class Win32Dialogs : public Dialogs {
 public:
  explicit Win32Dialogs(HINSTANCE instance) : instance_(instance) {}

  void* Handle() override;
  void SetCaption(const char* text) override;
  void SetControlText(int32_t id, const char* text) override;
  void EnableControl(int32_t id, bool enable) override;
  void ShowText(const char* text) override;
  void EndDialog(int32_t result) override;

  void SetUp() override;
  void TearDown() override;
  bool HasRightToLeftDialog() override;
  int32_t RunStartDialog() override;
  int32_t RunLicenseDialog() override;
  void PrepareWindow() override;
  void ShowDialog() override;

  std::string DestinationText() override;
  void SetDestinationText(const char* text) override;
  void AddDestinationChoice(const char* text) override;
  void EnableAutoComplete() override;

  void ClearText() override;
  void BeginLog() override;
  void AppendLogLine(bool bold, const char* text) override;
  void SetProgress(uint32_t percent) override;

  int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style) override;
  bool BrowseForFolder(const char* title, std::string& path) override;
  bool AskNextVolume(std::string& path) override;

  void PumpOneMessage() override;
  void WaitForMessage() override;
  void PostCommand(int32_t id) override;

  int32_t RunPasswordDialog(const char* name, char* password, size_t capacity) override;
  int32_t RunReplaceDialog(const char* name, uint64_t newFileSize, uint32_t newFileTime) override;
  int32_t RunRenameDialog(char* name, size_t capacity) override;

  std::string CurrentFolder() override;
  void CreateFolders(const std::string& path) override;
  bool EnterFolder(const std::string& path) override;

  HBITMAP bitmap() const { return bitmap_; }
  // Shows a text in the license dialog's text control.
  void ShowLicenseText(HWND control, const char* text);
  // WM_INITDIALOG of the start dialog: its logic, or the calls kept while
  // its building was put off.
  void InitStartDialog(HWND window);
  // The start dialog must not be shown (yet): it was ended, or a silent run
  // built it only to own a box or a prompt.
  bool KeepHidden() const { return ended_ || holdHidden_; }
  // Puts the log's pending lines into the control and the progress bar's
  // new position into the bar now.
  void FlushLog();
  // The flush timer ticked: the lines go in once they are due.
  void OnLogTimer();

 private:
  bool LogDue() const;
  // Something joined the batch: flushes it when due, else arms the timer.
  void Queued();
  // Icon, bitmap, UI libraries and viewers, once.
  void LoadUi();
  // Creates the start dialog (modeless: its end destroys it without hiding
  // it first, which under Wine on a display without a window manager waits
  // two seconds for the window's withdrawal).
  void BuildStartDialog();
  // The start dialog's window, built now if it was put off; the owner of
  // boxes and prompts.
  HWND Owner();
  // The same, with the log's pending lines shown: what was done so far is in
  // view before a box, a prompt or the text appears.
  HWND OwnerWithLog();
  // Carries out a call on the start dialog now, or once it is built.
  void OnWindow(std::function<void(HWND)> call);
  bool Unbuilt() const { return window_ == nullptr && deferred_; }

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  // The texts of the start and the license dialog, from SetUp to TearDown.
  std::unique_ptr<html::HtmlViewer> startViewer_;
  std::unique_ptr<html::HtmlViewer> licenseViewer_;
  LogBatch log_;
  PumpPace pace_;
  // The flush timer is running (set once per batch, not per line).
  bool logTimer_ = false;
  bool ended_ = false;
  int32_t result_ = 0;
  bool uiLoaded_ = false;
  // The start dialog is built only when something is shown or asked (a
  // silent run may need none).
  bool deferred_ = false;
  bool holdHidden_ = false;
  DeferredDialog pending_;
};

}  // namespace zeq::win
