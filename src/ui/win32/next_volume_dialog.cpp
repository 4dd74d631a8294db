// The "ASKNEXTVOL" dialog: the missing volume's path, editable, a Browse
// button with the file picker, OK to try again and Cancel to give up.
#include <windows.h>

#include <commdlg.h>

#include <cstring>

#include "base/messages.h"
#include "base/path.h"
#include "ui/win32/dialog_localize.h"
#include "ui/win32/win32_dialogs.h"

namespace zeq::win {

namespace {

constexpr int kPathBuffer = 1024;
constexpr int kVolumePath = 101;
constexpr int kVolumeBrowse = 102;

// Appends a zero-terminated text to a filter list.
char* AddFilterText(char* at, const char* end, const char* text) {
  size_t n = std::strlen(text);
  if (at + n + 1 >= end) return at;
  std::memcpy(at, text, n + 1);
  return at + n + 1;
}

// Lets the user pick the volume's file; `path` (1024 bytes) is both the
// starting point and the answer. False leaves it as it was.
bool BrowseForVolume(HWND owner, const char* title, char* path, const char* name) {
  char filter[2 * kPathBuffer + 64];
  char* at = filter;
  const char* end = filter + sizeof filter;
  if (name != nullptr && name[0] != '\0') {
    at = AddFilterText(at, end, name);
    at = AddFilterText(at, end, name);
  }
  at = AddFilterText(at, end, LoadMessage(kMsgAllFiles));
  at = AddFilterText(at, end, "*");
  *at = '\0';

  char file[kPathBuffer];
  std::memcpy(file, path, kPathBuffer);
  char folder[kPathBuffer] = {};
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = GetModuleHandleA(nullptr);
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = kPathBuffer;
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
  if (NamePart(file) == file) {
    GetCurrentDirectoryA(sizeof folder, folder);
    ofn.lpstrInitialDir = folder;
  }
  // Through the library rather than an import: under Wine loading it (with
  // the common controls it needs) starts the desktop process, which a
  // silent run that shows nothing does without.
  static HMODULE library = LoadLibraryA("comdlg32.dll");
  if (library == nullptr) return false;
  auto open = reinterpret_cast<BOOL(WINAPI*)(OPENFILENAMEA*)>(
      reinterpret_cast<void*>(GetProcAddress(library, "GetOpenFileNameA")));
  auto error = reinterpret_cast<DWORD(WINAPI*)()>(
      reinterpret_cast<void*>(GetProcAddress(library, "CommDlgExtendedError")));
  BOOL ok = open != nullptr && open(&ofn);
  if (!ok && error != nullptr && error() == FNERR_INVALIDFILENAME) {
    file[0] = '\0';
    ok = open(&ofn);
  }
  if (ok) std::memcpy(path, file, kPathBuffer);
  return ok != FALSE;
}

INT_PTR CALLBACK NextVolumeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(window, message, "ASKNEXTVOL");
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(window, DWLP_USER, lParam);
      SetDlgItemTextA(window, kVolumePath, reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      char* path = reinterpret_cast<char*>(GetWindowLongPtrA(window, DWLP_USER));
      switch (LOWORD(wParam)) {
        case IDOK:
          GetDlgItemTextA(window, kVolumePath, path, kPathBuffer);
          ::EndDialog(window, 1);
          return TRUE;
        case IDCANCEL:
          ::EndDialog(window, 0);
          return TRUE;
        case kVolumeBrowse: {
          // The picker starts from what the field holds now.
          GetDlgItemTextA(window, kVolumePath, path, kPathBuffer);
          char name[kPathBuffer];
          std::strncpy(name, NamePart(path), sizeof name - 1);
          name[sizeof name - 1] = '\0';
          if (BrowseForVolume(window, LoadMessage(kMsgNextVolume), path, name)) {
            SetDlgItemTextA(window, kVolumePath, path);
          }
          return TRUE;
        }
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

}  // namespace

bool Win32Dialogs::AskNextVolume(std::string& path) {
  HWND owner = OwnerWithLog();
  char buffer[kPathBuffer];
  size_t n = path.size() < kPathBuffer - 1 ? path.size() : kPathBuffer - 1;
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  INT_PTR r = DialogBoxParamA(instance_, "ASKNEXTVOL", owner, NextVolumeProc,
                              reinterpret_cast<LPARAM>(buffer));
  if (r != 1) return false;
  path = buffer;
  return true;
}

}  // namespace zeq::win
