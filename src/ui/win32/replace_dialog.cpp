// REPLACEFILEDLG and RENAMEDLG: the existing file and the archived one side
// by side (icon, size and modification time in the user's locale), one
// button per answer; the new name of a rename, limited to what the prompt
// takes, and read back whole so that nothing is cut off unseen.
#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "base/messages.h"
#include "ui/win32/dialog_localize.h"
#include "ui/win32/ui_services.h"
#include "ui/win32/win32_dialogs.h"

namespace zeq::win {

namespace {

constexpr int kFileName = 101;
constexpr int kExistingIcon = 102;
constexpr int kNewIcon = 103;
constexpr int kExistingSize = 104;
constexpr int kNewSize = 105;
constexpr int kExistingTime = 106;
constexpr int kNewTime = 107;
constexpr int kCurrentName = 101;
constexpr int kNewName = 102;

struct ReplaceRequest {
  const char* name;
  uint64_t newFileSize;
  uint32_t newFileTime;
};

struct RenameRequest {
  char* name;
  size_t capacity;
};

// "modified on <date> <time>" by the user's locale, minutes only.
void ShowTime(HWND window, int id, const SYSTEMTIME& st) {
  char date[50] = {}, time[50] = {}, line[160];
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, time, sizeof time);
  GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, date, sizeof date);
  wsprintfA(line, "%s %s %s", LoadMessage(kMsgModifiedOn), date, time);
  SetDlgItemTextA(window, id, line);
}

void ShowSize(HWND window, int id, uint64_t size) {
  char number[32], line[96];
  FormatGroupedSize(size, number);
  wsprintfA(line, "%s %s", number, LoadMessage(kMsgBytes));
  SetDlgItemTextA(window, id, line);
}

void InitReplaceDialog(HWND window, const ReplaceRequest& request) {
  char name[1024];
  lstrcpynA(name, request.name, sizeof name);
  for (char* p = name; *p != '\0'; p = CharNextA(p))
    if (*p == '/') *p = '\\';
  SetDlgItemTextA(window, kFileName, name);

  SHFILEINFOA info = {};
  HICON icon = nullptr;
  if (SHGetFileInfoA(name, 0, &info, sizeof info, SHGFI_ICON) != 0) icon = info.hIcon;
  if (icon != nullptr)
    SendDlgItemMessageA(window, kExistingIcon, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);

  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(name, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  FindClose(find);
  FILETIME local;
  SYSTEMTIME st;
  if (FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &st))
    ShowTime(window, kExistingTime, st);
  const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // The whole size: a low half alone would show a large file wrongly.
  if (!folder)
    ShowSize(window, kExistingSize,
             (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
  if (icon != nullptr)
    SendDlgItemMessageA(window, kNewIcon, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);

  // DOS times are local already.
  FILETIME dos;
  if (DosDateTimeToFileTime(static_cast<WORD>(request.newFileTime >> 16),
                            static_cast<WORD>(request.newFileTime & 0xFFFF), &dos) &&
      FileTimeToSystemTime(&dos, &st)) {
    ShowTime(window, kNewTime, st);
  }
  if (!folder || request.newFileSize != 0) ShowSize(window, kNewSize, request.newFileSize);
}

int32_t AnswerOf(int id) {
  switch (id) {
    case 108:
      return AnswerYes;
    case 109:
      return AnswerNo;
    case 111:
      return AnswerYesToAll;
    case 110:
      return AnswerRename;
    case 112:
      return AnswerNoToAll;
    case 113:
    case IDCANCEL:
      return AnswerCancel;
    default:
      return 0;
  }
}

INT_PTR CALLBACK ReplaceDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(window, message, "REPLACEFILEDLG");
  switch (message) {
    case WM_INITDIALOG:
      InitReplaceDialog(window, *reinterpret_cast<ReplaceRequest*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      int32_t answer = AnswerOf(LOWORD(wParam));
      if (answer == 0) return FALSE;
      // Both icon controls show the one icon: it is destroyed once.
      HICON icon =
          reinterpret_cast<HICON>(SendDlgItemMessageA(window, kExistingIcon, STM_GETICON, 0, 0));
      if (icon != nullptr) DestroyIcon(icon);
      ::EndDialog(window, answer);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK RenameDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(window, message, "RENAMEDLG");
  switch (message) {
    case WM_INITDIALOG: {
      auto* request = reinterpret_cast<RenameRequest*>(lParam);
      SetWindowLongPtrA(window, DWLP_USER, lParam);
      SetDlgItemTextA(window, kCurrentName, request->name);
      SetDlgItemTextA(window, kNewName, request->name);
      SendDlgItemMessageA(window, kNewName, EM_LIMITTEXT, kNewNameLimit, 0);
      return TRUE;
    }
    case WM_COMMAND: {
      auto* request = reinterpret_cast<RenameRequest*>(GetWindowLongPtrA(window, DWLP_USER));
      int id = LOWORD(wParam);
      if (id == IDOK) {
        // All of it: a name over the limit is refused by the check rather
        // than cut short unseen (a long current name is shown whole).
        GetDlgItemTextA(window, kNewName, request->name, static_cast<int>(request->capacity));
        ::EndDialog(window, 1);
        return TRUE;
      }
      if (id == IDCANCEL) {
        ::EndDialog(window, 0);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int32_t Win32Dialogs::RunReplaceDialog(const char* name, uint64_t newFileSize,
                                       uint32_t newFileTime) {
  HWND owner = OwnerWithLog();
  ReplaceRequest request = {name, newFileSize, newFileTime};
  INT_PTR r = DialogBoxParamA(instance_, "REPLACEFILEDLG", owner, ReplaceDialogProc,
                              reinterpret_cast<LPARAM>(&request));
  return r >= AnswerYes && r <= AnswerNoToAll ? static_cast<int32_t>(r) : 0;
}

int32_t Win32Dialogs::RunRenameDialog(char* name, size_t capacity) {
  HWND owner = OwnerWithLog();
  if (capacity == 0) return -1;
  RenameRequest request = {name, capacity};
  INT_PTR r = DialogBoxParamA(instance_, "RENAMEDLG", owner, RenameDialogProc,
                              reinterpret_cast<LPARAM>(&request));
  if (r == -1) return -1;
  return r == 1 ? 1 : 0;
}

}  // namespace zeq::win
