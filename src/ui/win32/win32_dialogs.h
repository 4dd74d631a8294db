// The start and license dialogs as Windows dialogs from the resource
// templates "STARTDLG" and "LICENSEDLG". The dialog procedures turn window
// messages into the dialog logic's entry points; the logic's calls become
// window operations here.
#pragma once

#include <windows.h>

#include <memory>

#include "app/dialogs.h"
#include "html/win32/html_viewer.h"
#include "ui/win32/log_batch.h"
#include "ui/win32/pump_pace.h"

namespace zeq::win {

class Win32Dialogs : public Dialogs {
 public:
  explicit Win32Dialogs(HINSTANCE instance) : instance_(instance) {}

  void* Handle() override { return window_; }
  void SetCaption(const char* text) override { SetWindowTextA(window_, text); }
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
  void AttachWindow(HWND window) { window_ = window; }
  // EndDialog was called for the start dialog now running.
  bool Ended() const { return ended_; }
  // Puts the log's pending lines into the control now.
  void FlushLog();
  // The flush timer ticked: the lines go in once they are due.
  void OnLogTimer();

 private:
  bool LogDue() const;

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
};

}  // namespace zeq::win
