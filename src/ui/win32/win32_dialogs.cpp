#include "ui/win32/win32_dialogs.h"

#include <commctrl.h>

#include "app/license_dialog.h"
#include "app/start_dialog.h"
#include "base/dialog_state.h"
#include "ui/win32/dialog_localize.h"
#include "ui/win32/rich_log.h"
#include "ui/win32/ui_services.h"

namespace zeq::win {

namespace {

constexpr int kPathBuffer = 1024;
constexpr int kLicenseBitmap = 102;
constexpr int kLicenseText = 101;

Win32Dialogs* gDialogs = nullptr;

// Pending log lines reach the control from any message loop (the modal
// dialog's own, message boxes) once the dialog is visible.
constexpr UINT_PTR kLogTimer = 0x5A51;

void CALLBACK LogTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
  if (gDialogs == nullptr || !IsWindowVisible(window)) return;
  gDialogs->OnLogTimer();
}

// The license dialog as the logic and the script see it.
class LicenseWindow : public DialogWindow {
 public:
  explicit LicenseWindow(HWND window) : window_(window) {}
  void* Handle() override { return window_; }
  void SetCaption(const char* text) override { SetWindowTextA(window_, text); }
  void SetControlText(int32_t id, const char* text) override { SetDlgItemTextA(window_, id, text); }
  void EnableControl(int32_t id, bool enable) override { win::EnableControl(window_, id, enable); }
  void ShowText(const char* text) override {
    gDialogs->ShowLicenseText(GetDlgItem(window_, kLicenseText), text);
  }
  void EndDialog(int32_t result) override { ::EndDialog(window_, result); }

 private:
  HWND window_;
};

INT_PTR CALLBACK StartDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(window, message, "STARTDLG");
  switch (message) {
    case WM_WINDOWPOSCHANGING:
      // A silent run ends the dialog inside WM_INITDIALOG; the template's
      // visible style would then still show it for a moment (and under Wine
      // wait for its hiding).
      if (gDialogs != nullptr && gDialogs->Ended())
        reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
      return FALSE;
    case WM_INITDIALOG:
      gDialogs->AttachWindow(window);
      StartDialogInit(*gDialogs);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == kCtlInstall || id == kCtlCancel || id == kCtlBrowse) {
        StartDialogCommand(*gDialogs, id);
        gDialogs->FlushLog();
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK LicenseDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  DialogHook(window, message, "LICENSEDLG");
  switch (message) {
    case WM_INITDIALOG: {
      if (gDialogs->bitmap() != nullptr) {
        SendDlgItemMessageA(window, kLicenseBitmap, STM_SETIMAGE, IMAGE_BITMAP,
                            reinterpret_cast<LPARAM>(gDialogs->bitmap()));
      }
      LicenseWindow license(window);
      LicenseDialogInit(license);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == kCtlInstall || id == kCtlCancel) {
        LicenseWindow license(window);
        LicenseDialogCommand(license, id);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

void Win32Dialogs::ShowLicenseText(HWND control, const char* text) {
  if (licenseViewer_ == nullptr) {
    html::ShowTextAsPlain(control, text);
  } else {
    licenseViewer_->ShowHtmlText(instance_, control, text);
  }
}

void Win32Dialogs::SetControlText(int32_t id, const char* text) {
  SetDlgItemTextA(window_, id, text);
}

void Win32Dialogs::EnableControl(int32_t id, bool enable) {
  win::EnableControl(window_, id, enable);
}

void Win32Dialogs::ShowText(const char* text) {
  FlushLog();
  HWND control = GetDlgItem(window_, kCtlText);
  if (startViewer_ == nullptr) {
    html::ShowTextAsPlain(control, text);
  } else {
    startViewer_->ShowHtmlText(instance_, control, text);
  }
}

void Win32Dialogs::EndDialog(int32_t result) {
  ended_ = true;
  // Lines of a dialog that was never shown are seen by nobody.
  if (IsWindowVisible(window_)) {
    FlushLog();
  } else {
    log_.Drop();
  }
  ::EndDialog(window_, result);
}

void Win32Dialogs::SetUp() {
  icon_ = LoadIconA(instance_, MAKEINTRESOURCEA(100));
  bitmap_ = LoadBitmapA(instance_, MAKEINTRESOURCEA(101));
  UseStringResources(instance_);
  LoadUiModules();
  startViewer_ = std::make_unique<html::HtmlViewer>();
  licenseViewer_ = std::make_unique<html::HtmlViewer>();
}

bool Win32Dialogs::HasRightToLeftDialog() {
  return FindResourceA(instance_, "RTL", MAKEINTRESOURCEA(5)) != nullptr;  // RT_DIALOG
}

void Win32Dialogs::TearDown() {
  startViewer_.reset();
  licenseViewer_.reset();
  FreeUiModules();
  if (icon_ != nullptr) DestroyIcon(icon_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  icon_ = nullptr;
  bitmap_ = nullptr;
}

int32_t Win32Dialogs::RunStartDialog() {
  gDialogs = this;
  ended_ = false;
  INT_PTR result = DialogBoxParamA(instance_, "STARTDLG", nullptr, StartDialogProc, 0);
  window_ = nullptr;
  return static_cast<int32_t>(result);
}

int32_t Win32Dialogs::RunLicenseDialog() {
  return static_cast<int32_t>(
      DialogBoxParamA(instance_, "LICENSEDLG", window_, LicenseDialogProc, 0));
}

void Win32Dialogs::PrepareWindow() {
  if (icon_ != nullptr) {
    SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  }
  if (bitmap_ != nullptr) {
    SendDlgItemMessageA(window_, kCtlBitmap, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(bitmap_));
  }
  ReplaceWithRichEdit(window_, kCtlText, instance_);
}

void Win32Dialogs::ShowDialog() {
  FlushLog();
  ShowWindow(window_, SW_SHOWNORMAL);
}

std::string Win32Dialogs::DestinationText() {
  char buffer[kPathBuffer] = {};
  GetDlgItemTextA(window_, kCtlDestination, buffer, sizeof buffer);
  return buffer;
}

void Win32Dialogs::SetDestinationText(const char* text) {
  SetDlgItemTextA(window_, kCtlDestination, text);
}

void Win32Dialogs::AddDestinationChoice(const char* text) {
  SendDlgItemMessageA(window_, kCtlDestination, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void Win32Dialogs::EnableAutoComplete() {
  win::EnableAutoComplete(GetDlgItem(window_, kCtlDestination));
}

void Win32Dialogs::ClearText() {
  log_.Drop();
  HWND text = GetDlgItem(window_, kCtlText);
  EmptyTextControl(text);
  // Focusing a control of a dialog not yet shown would bring it up.
  if (IsWindowVisible(window_)) SetFocus(text);
}

void Win32Dialogs::BeginLog() {
  if (startViewer_ != nullptr) startViewer_->CloseHostWindow();
  log_.Drop();
  HWND text = GetDlgItem(window_, kCtlText);
  ShowWindow(text, SW_SHOW);
  EmptyTextControl(text);
}

void Win32Dialogs::AppendLogLine(bool bold, const char* text) {
  if (window_ == nullptr) return;
  log_.Add(bold, text);
  if (LogDue()) {
    FlushLog();
  } else if (!logTimer_) {
    logTimer_ = SetTimer(window_, kLogTimer, LogBatch::kInterval, LogTimerProc) != 0;
  }
}

bool Win32Dialogs::LogDue() const {
  // A hidden dialog (a silent run) gets its lines when it is shown.
  return log_.Due(GetTickCount()) && IsWindowVisible(window_);
}

void Win32Dialogs::OnLogTimer() {
  // A slow control stretches the wait beyond the timer's period.
  if (LogDue() || !log_.Pending()) FlushLog();
}

void Win32Dialogs::FlushLog() {
  if (window_ == nullptr) {
    log_.Drop();
    return;
  }
  if (logTimer_) KillTimer(window_, kLogTimer);
  logTimer_ = false;
  log_.Flush(GetDlgItem(window_, kCtlText), GetTickCount());
  log_.Flushed(GetTickCount());
}

void Win32Dialogs::SetProgress(uint32_t percent) {
  if (window_ == nullptr || !log_.ProgressChanged(percent)) return;
  SendDlgItemMessageA(window_, kCtlProgress, PBM_SETPOS, percent, 0);
}

int32_t Win32Dialogs::ShowMessageBox(const char* text, const char* caption, uint32_t style) {
  FlushLog();
  return MessageBoxA(static_cast<HWND>(Dialog().mainWindow), text, caption, style);
}

bool Win32Dialogs::BrowseForFolder(const char* title, std::string& path) {
  char buffer[kPathBuffer] = {};
  if (!win::BrowseForFolder(window_, title, buffer)) return false;
  path = buffer;
  return true;
}

void Win32Dialogs::PumpOneMessage() {
  if (!pace_.Due(GetTickCount())) return;
  if (LogDue()) FlushLog();
  win::PumpPendingMessages(window_, PumpPace::kBurst);
}
void Win32Dialogs::WaitForMessage() {
  FlushLog();
  win::WaitAndPumpMessage(window_);
}

void Win32Dialogs::PostCommand(int32_t id) {
  PostMessageA(window_, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

std::string Win32Dialogs::CurrentFolder() {
  char buffer[kPathBuffer] = {};
  DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer) : std::string();
}

void Win32Dialogs::CreateFolders(const std::string& path) {
  std::string prefix;
  for (char c : path) {
    if (IsSeparator(c) && !prefix.empty()) CreateDirectoryA(prefix.c_str(), nullptr);
    prefix += c;
  }
  if (!path.empty() && !IsSeparator(path.back())) CreateDirectoryA(path.c_str(), nullptr);
}

bool Win32Dialogs::EnterFolder(const std::string& path) {
  return SetCurrentDirectoryA(path.c_str()) != FALSE;
}

}  // namespace zeq::win
