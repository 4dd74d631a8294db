/*
 * Wraps the Win32 services the dialogs need: loading the rich edit and common controls libraries,
 * the system version, shell completion and folder picking, numbers grouped by the locale, and a
 * message pump. Function-local statics keep the version, the thousands separator and the
 * completion entry point after their first successful lookup, while LoadUiModules sets the two
 * module handles and FreeUiModules clears them. Both pump functions pass each message through
 * Handle, which gives the dialog its keyboard navigation before plain dispatch.
 */
#include "ui/win32/ui_services.h"

#include <commctrl.h>
#include <shlobj.h>

namespace zeq::win {

namespace {

HMODULE gRichEdit1 = nullptr;
HMODULE gRichEdit2 = nullptr;

using InitCommonControlsFn = void(WINAPI*)();
using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
using AutoCompleteFn = HRESULT(WINAPI*)(HWND, DWORD);

constexpr DWORD kAutoCompleteFileSystemOnly = 0x10;

// With a null dialog every message goes straight to translation and dispatch; IsDialogMessageA
// consumes keys such as Tab itself, and those must not be dispatched a second time.
void Handle(HWND dialog, MSG& msg) {
  if (dialog != nullptr && IsDialogMessageA(dialog, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

}  // namespace

void LoadUiModules() {
  gRichEdit1 = LoadLibraryA("riched32.dll");
  gRichEdit2 = LoadLibraryA("riched20.dll");
  // Loaded here rather than imported: under Wine loading it starts the
  // desktop process, which a silent run that shows nothing does without.
  // It stays loaded, as an import would, for the classes it registered.
  HMODULE kept = LoadLibraryA("COMCTL32.DLL");
  if (kept != nullptr) {
    auto init = reinterpret_cast<InitCommonControlsFn>(
        reinterpret_cast<void*>(GetProcAddress(kept, "InitCommonControls")));
    if (init != nullptr) init();
  }
  // The second load only adds a reference to the module that is already loaded, so the FreeLibrary
  // below drops that reference while the first one keeps the library resident.
  HMODULE comctl = LoadLibraryA("COMCTL32.DLL");
  if (comctl != nullptr) {
    auto init = reinterpret_cast<InitCommonControlsExFn>(
        reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")));
    if (init != nullptr) {
      INITCOMMONCONTROLSEX classes = {sizeof(INITCOMMONCONTROLSEX), 0x7FF};
      init(&classes);
    }
    FreeLibrary(comctl);
  }
}

void FreeUiModules() {
  if (gRichEdit1 != nullptr) FreeLibrary(gRichEdit1);
  if (gRichEdit2 != nullptr) FreeLibrary(gRichEdit2);
  // Cleared so that a second call does not free the libraries again.
  gRichEdit1 = gRichEdit2 = nullptr;
}

int32_t OsMajorVersion() {
  // -1 marks "not yet asked". A failing GetVersionExA sets platform to 0, so the result is 0 and
  // the query is never repeated.
  static DWORD platform = static_cast<DWORD>(-1);
  static DWORD major = 0;
  if (platform == static_cast<DWORD>(-1)) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (GetVersionExA(&info)) {
      platform = info.dwPlatformId;
      major = info.dwMajorVersion;
    } else {
      platform = 0;
    }
  }
  return platform == VER_PLATFORM_WIN32_NT ? static_cast<int32_t>(major) : 0;
}

void EnableControl(HWND dialog, int id, bool enable) {
  EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

void EnableAutoComplete(HWND window) {
  static AutoCompleteFn autoComplete = nullptr;
  // The entry point is looked up on version 5 and later only.
  if (OsMajorVersion() < 5) return;
  if (autoComplete == nullptr) {
    // Only when the library is already in the process.
    HMODULE shlwapi = GetModuleHandleA("shlwapi.dll");
    if (shlwapi != nullptr) {
      autoComplete = reinterpret_cast<AutoCompleteFn>(
          reinterpret_cast<void*>(GetProcAddress(shlwapi, "SHAutoComplete")));
    }
  }
  // The pointer stays null while shlwapi is absent, so each later call looks for it again.
  if (autoComplete == nullptr) return;
  char name[80];
  GetClassNameA(window, name, sizeof name);
  HWND edit = window;
  // For a combo box the completion goes to its child EDIT window; if there is none, nothing is
  // attached.
  if (lstrcmpiA(name, "EDIT") != 0) edit = FindWindowExA(window, nullptr, "EDIT", nullptr);
  if (edit != nullptr) autoComplete(edit, kAutoCompleteFileSystemOnly);
}

bool BrowseForFolder(HWND owner, const char* title, char* path) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) return false;
  char display[MAX_PATH];
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  bool got = false;
  // The item list comes from the shell allocator and is returned to it whether or not a path could
  // be read from it.
  if (item != nullptr) {
    got = SHGetPathFromIDListA(item, path) != FALSE;
    allocator->Free(item);
  }
  allocator->Release();
  return got;
}

namespace {

// The digits grouped by three with the locale's thousands separator.
void GroupDigits(const char* digits, char* out, int capacity) {
  // Only the first byte of the locale separator is kept, so the separator is at most one
  // character. It is read on the first call only.
  static char separator[2] = {0, 0};
  static bool read = false;
  if (!read) {
    char sep[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, sizeof sep);
    separator[0] = sep[0];
    read = true;
  }
  NUMBERFMTA format = {};
  format.NumDigits = 0;
  format.LeadingZero = 0;
  format.Grouping = 3;
  format.lpDecimalSep = const_cast<char*>(".");
  format.lpThousandSep = separator;
  format.NegativeOrder = 0;
  out[0] = '\0';
  // Without a leading zero some systems (Wine) turn 0 into an empty text: a
  // zero-byte file would show " bytes". The plain digits stand in then.
  if (GetNumberFormatA(LOCALE_USER_DEFAULT, 0, digits, &format, out, capacity) <= 1)
    lstrcpyA(out, digits);
}

}  // namespace

void FormatGroupedNumber(int32_t number, char* out) {
  char digits[16];
  wsprintfA(digits, "%d", number);
  GroupDigits(digits, out, 20);
}

void FormatGroupedSize(uint64_t number, char* out) {
  char digits[24];
  // Digits are written backwards from the end of the buffer. 24 bytes hold the 20 digits of the
  // largest uint64_t plus the terminator. For 1234, the digits '4', '3', '2' and '1' are placed
  // from the right, and p ends at "1234".
  char* p = digits + sizeof digits;
  *--p = '\0';
  // do-while so that 0 still yields "0".
  do {
    *--p = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  GroupDigits(p, out, 32);
}

void PumpPendingMessages(HWND dialog, int limit) {
  MSG msg;
  // A limit of 0 or below handles nothing; otherwise the loop stops early once the queue is empty.
  for (int n = 0; n < limit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
    // Taken and not handled, as GetMessage takes it.
    if (msg.message == WM_QUIT) return;
    Handle(dialog, msg);
  }
}

void WaitAndPumpMessage(HWND dialog) {
  MSG msg;
  // GetMessageA returns 0 for WM_QUIT and -1 on error; neither case is handled.
  if (GetMessageA(&msg, nullptr, 0, 0) > 0) Handle(dialog, msg);
}

}  // namespace zeq::win
