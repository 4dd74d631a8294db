#include "ui/win32/win32_dialogs.h"

#include <commctrl.h>

#include "app/license_dialog.h"
#include "app/sfx_settings.h"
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
// The license dialog now running was ended (without a text it ends inside
// WM_INITDIALOG and must not be shown at all).
bool gLicenseEnded = false;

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
  void EndDialog(int32_t result) override {
    gLicenseEnded = true;
    ::EndDialog(window_, result);
  }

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
      if (gDialogs != nullptr && gDialogs->KeepHidden())
        reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
      return FALSE;
    case WM_INITDIALOG:
      gDialogs->InitStartDialog(window);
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

INT_PTR CALLBACK LicenseDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(window, message, "LICENSEDLG");
  switch (message) {
    case WM_WINDOWPOSCHANGING:
      // As for the start dialog: a flash on Windows, and under Wine without
      // a window manager a two-second wait for the window's withdrawal.
      if (gLicenseEnded) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
      return FALSE;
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

void* Win32Dialogs::Handle() {
  return Unbuilt() ? DeferredDialog::Token() : window_;
}

void Win32Dialogs::OnWindow(std::function<void(HWND)> call) {
  if (Unbuilt()) {
    pending_.Record(std::move(call));
  } else {
    call(window_);
  }
}

HWND Win32Dialogs::Owner() {
  // Only while the start dialog runs: later boxes have no owner.
  if (Unbuilt() && Dialog().mainWindow != nullptr) BuildStartDialog();
  return window_;
}

HWND Win32Dialogs::OwnerWithLog() {
  HWND owner = Owner();
  FlushLog();
  return owner;
}

void Win32Dialogs::SetCaption(const char* text) {
  OnWindow([t = std::string(text)](HWND w) { SetWindowTextA(w, t.c_str()); });
}

void Win32Dialogs::SetControlText(int32_t id, const char* text) {
  if (id == kCtlDestination && Unbuilt()) pending_.SetDestination(text);
  OnWindow([id, t = std::string(text)](HWND w) { SetDlgItemTextA(w, id, t.c_str()); });
}

void Win32Dialogs::EnableControl(int32_t id, bool enable) {
  OnWindow([id, enable](HWND w) { win::EnableControl(w, id, enable); });
}

void Win32Dialogs::ShowText(const char* text) {
  OwnerWithLog();
  HWND control = GetDlgItem(window_, kCtlText);
  if (startViewer_ == nullptr) {
    html::ShowTextAsPlain(control, text);
  } else {
    startViewer_->ShowHtmlText(instance_, control, text);
  }
}

void Win32Dialogs::EndDialog(int32_t result) {
  ended_ = true;
  result_ = result;
  // Lines of a dialog that was never shown are seen by nobody.
  if (window_ != nullptr && IsWindowVisible(window_)) {
    FlushLog();
    // A Cancel while the work runs: the window goes now, not when the work
    // has stopped. Otherwise it is destroyed as soon as this command returns.
    if (Dialog().extracting) ShowWindow(window_, SW_HIDE);
  } else {
    log_.Drop();
  }
  // Wakes the loop of RunStartDialog should it be waiting.
  if (window_ != nullptr) PostMessageA(window_, WM_NULL, 0, 0);
}

void Win32Dialogs::SetUp() {
  UseStringResources(instance_);
  // The window is built when something is first shown or asked: a run made
  // silent by its script, which is known only once the script is read, then
  // builds none, as one made silent on the command line.
  deferred_ = true;
}

void Win32Dialogs::LoadUi() {
  if (uiLoaded_) return;
  uiLoaded_ = true;
  icon_ = LoadIconA(instance_, MAKEINTRESOURCEA(100));
  bitmap_ = LoadBitmapA(instance_, MAKEINTRESOURCEA(101));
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
  if (uiLoaded_) FreeUiModules();
  uiLoaded_ = false;
  if (icon_ != nullptr) DestroyIcon(icon_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  icon_ = nullptr;
  bitmap_ = nullptr;
}

int32_t Win32Dialogs::RunStartDialog() {
  gDialogs = this;
  ended_ = false;
  holdHidden_ = false;
  result_ = -1;
  StartDialogInit(*this);
  // A dialog that showed nothing yet (its log started while the script was
  // read) is built to be shown now.
  if (Unbuilt() && !ended_) BuildStartDialog();
  if (window_ != nullptr) {
    if (!ended_) {
      // What the dialog manager does after WM_INITDIALOG.
      holdHidden_ = false;
      if (!IsWindowVisible(window_)) ShowWindow(window_, SW_SHOWNORMAL);
      // Lines kept while the window was put off or hidden.
      FlushLog();
    }
    MSG msg;
    while (!ended_) {
      BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      if (got <= 0) break;
      if (!IsDialogMessageA(window_, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    DestroyWindow(window_);
  }
  window_ = nullptr;
  deferred_ = false;
  return result_;
}

void Win32Dialogs::BuildStartDialog() {
  LoadUi();
  // Built hidden: it shows when the start dialog begins or the logic asks.
  holdHidden_ = true;
  CreateDialogParamA(instance_, "STARTDLG", nullptr, StartDialogProc, 0);
}

void Win32Dialogs::InitStartDialog(HWND window) {
  window_ = window;
  Dialog().mainWindow = window;
  pending_.Replay(window, kCtlProgress);
}

int32_t Win32Dialogs::RunLicenseDialog() {
  gLicenseEnded = false;
  return static_cast<int32_t>(
      DialogBoxParamA(instance_, "LICENSEDLG", Owner(), LicenseDialogProc, 0));
}

void Win32Dialogs::PrepareWindow() {
  OnWindow([this](HWND w) {
    if (icon_ != nullptr) SendMessageA(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    if (bitmap_ != nullptr) {
      SendDlgItemMessageA(w, kCtlBitmap, STM_SETIMAGE, IMAGE_BITMAP,
                          reinterpret_cast<LPARAM>(bitmap_));
    }
    ReplaceWithRichEdit(w, kCtlText, instance_);
  });
}

void Win32Dialogs::ShowDialog() {
  Owner();
  holdHidden_ = false;
  FlushLog();
  ShowWindow(window_, SW_SHOWNORMAL);
}

std::string Win32Dialogs::DestinationText() {
  if (Unbuilt()) return pending_.Destination(kPathBuffer);
  char buffer[kPathBuffer] = {};
  GetDlgItemTextA(window_, kCtlDestination, buffer, sizeof buffer);
  return buffer;
}

void Win32Dialogs::SetDestinationText(const char* text) {
  SetControlText(kCtlDestination, text);
}

void Win32Dialogs::AddDestinationChoice(const char* text) {
  OnWindow([t = std::string(text)](HWND w) {
    SendDlgItemMessageA(w, kCtlDestination, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  });
}

void Win32Dialogs::EnableAutoComplete() {
  OnWindow([](HWND w) { win::EnableAutoComplete(GetDlgItem(w, kCtlDestination)); });
}

void Win32Dialogs::ClearText() {
  log_.Drop();
  OnWindow([](HWND w) {
    HWND text = GetDlgItem(w, kCtlText);
    EmptyTextControl(text);
    // Focusing a control of a dialog not yet shown would bring it up.
    if (IsWindowVisible(w)) SetFocus(text);
  });
}

void Win32Dialogs::BeginLog() {
  log_.Drop();
  OnWindow([this](HWND w) {
    if (startViewer_ != nullptr) startViewer_->CloseHostWindow();
    HWND text = GetDlgItem(w, kCtlText);
    ShowWindow(text, SW_SHOW);
    EmptyTextControl(text);
  });
}

void Win32Dialogs::AppendLogLine(bool bold, const char* text) {
  if (window_ == nullptr) {
    // Kept for a silent run's window, should it be built and shown.
    if (Unbuilt() && Dialog().mainWindow != nullptr) log_.Add(bold, text);
    return;
  }
  log_.Add(bold, text);
  Queued();
}

void Win32Dialogs::Queued() {
  if (LogDue()) {
    FlushLog();
  } else if (!logTimer_) {
    const UINT wait = log_.Wait(Dialog().extracting);
    logTimer_ = SetTimer(window_, kLogTimer, wait, LogTimerProc) != 0;
  }
}

bool Win32Dialogs::LogDue() const {
  // A hidden dialog (a silent run) gets its lines when it is shown.
  return log_.Due(GetTickCount(), Dialog().extracting) && IsWindowVisible(window_);
}

void Win32Dialogs::OnLogTimer() {
  // A slow control stretches the wait beyond the timer's period.
  if (LogDue() || !log_.Pending()) FlushLog();
}

void Win32Dialogs::FlushLog() {
  if (window_ == nullptr) {
    if (!deferred_) log_.Drop();
    return;
  }
  if (logTimer_) KillTimer(window_, kLogTimer);
  logTimer_ = false;
  log_.Flush(GetDlgItem(window_, kCtlText), GetTickCount());
  uint32_t percent = 0;
  if (log_.TakeProgress(percent)) {
    SendDlgItemMessageA(window_, kCtlProgress, PBM_SETPOS, percent, 0);
  }
  log_.Flushed(GetTickCount());
}

void Win32Dialogs::SetProgress(uint32_t percent) {
  if (window_ == nullptr && !deferred_) return;
  log_.SetProgress(percent);
  if (window_ == nullptr) {
    if (log_.TakeProgress(percent)) pending_.SetProgress(percent);
    return;
  }
  Queued();
}

int32_t Win32Dialogs::ShowMessageBox(const char* text, const char* caption, uint32_t style) {
  return MessageBoxA(OwnerWithLog(), text, caption, style);
}

bool Win32Dialogs::BrowseForFolder(const char* title, std::string& path) {
  char buffer[kPathBuffer] = {};
  if (!win::BrowseForFolder(Owner(), title, buffer)) return false;
  path = buffer;
  return true;
}

void Win32Dialogs::PumpOneMessage() {
  // No window, nothing to handle.
  if (Unbuilt()) return;
  if (!pace_.Due(GetTickCount())) return;
  if (LogDue()) FlushLog();
  win::PumpPendingMessages(window_, PumpPace::kBurst);
}
void Win32Dialogs::WaitForMessage() {
  win::WaitAndPumpMessage(OwnerWithLog());
}

void Win32Dialogs::PostCommand(int32_t id) {
  PostMessageA(Owner(), WM_COMMAND, static_cast<WPARAM>(id), 0);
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
