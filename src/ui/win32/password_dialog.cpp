// GETPASSWORD1: the file name (shortened by the control with a path
// ellipsis) and a masked entry. The typed text is taken out of the edit
// control and the control emptied before the dialog goes.
#include "crypto/password_key.h"
#include "ui/win32/dialog_localize.h"
#include "ui/win32/win32_dialogs.h"

namespace zeq::win {

namespace {

constexpr int kPasswordEdit = 101;
constexpr int kFileName = 102;

// Passed through DialogBoxParamA and kept in DWLP_USER, so the command handler reaches the
// caller's buffer; it lives on RunPasswordDialog's stack for the whole modal run.
struct PasswordRequest {
  const char* name;
  char* password;
  size_t capacity;
};

INT_PTR CALLBACK PasswordDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(window, message, "GETPASSWORD1");
  switch (message) {
    case WM_INITDIALOG: {
      auto* request = reinterpret_cast<PasswordRequest*>(lParam);
      SetWindowLongPtrA(window, DWLP_USER, lParam);
      SetDlgItemTextA(window, kFileName, request->name != nullptr ? request->name : "");
      // Typing stops one character short of the buffer, so the terminator that GetDlgItemTextA
      // writes still fits.
      SendDlgItemMessageA(window, kPasswordEdit, EM_LIMITTEXT, request->capacity - 1, 0);
      return TRUE;
    }
    case WM_COMMAND: {
      auto* request = reinterpret_cast<PasswordRequest*>(GetWindowLongPtrA(window, DWLP_USER));
      int id = LOWORD(wParam);
      if (id == IDOK) {
        GetDlgItemTextA(window, kPasswordEdit, request->password,
                        static_cast<int>(request->capacity));
        // OK and Cancel both empty the edit control, so the typed password does not stay in the
        // control's text.
        SetDlgItemTextA(window, kPasswordEdit, "");
        ::EndDialog(window, 1);
        return TRUE;
      }
      if (id == IDCANCEL) {
        SetDlgItemTextA(window, kPasswordEdit, "");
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

int32_t Win32Dialogs::RunPasswordDialog(const char* name, char* password, size_t capacity) {
  HWND owner = OwnerWithLog();
  // A capacity of zero would leave no room for password[0] or for the terminator the limit above
  // allows for.
  if (capacity == 0) return -1;
  // Cancel and failure leave the caller this empty password.
  password[0] = '\0';
  PasswordRequest request = {name, password, capacity};
  INT_PTR r = DialogBoxParamA(instance_, "GETPASSWORD1", owner, PasswordDialogProc,
                              reinterpret_cast<LPARAM>(&request));
  // -1 means the dialog could not be made; every other result except 1 (OK) counts as cancel.
  if (r == -1) return -1;
  return r == 1 ? 1 : 0;
}

}  // namespace zeq::win
