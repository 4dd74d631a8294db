/*
 * Asks for a password through the dialogs, keeps a non-empty answer for every later request, and
 * lets WipePasswords clear the answer of the prompt that last answered.
 */
#include "app/password_dialog.h"

#include "base/dialog_state.h"
#include "base/text.h"

namespace zeq {

namespace {

DialogPasswordPrompt* gInstalled = nullptr;

}  // namespace

bool DialogPasswordPrompt::AskPassword(const char* name, char* password, size_t capacity) {
  // Recorded so WipePasswords can reach the prompt in use without holding a reference to it.
  gInstalled = this;
  if (capacity == 0) return false;
  if (cachedPassword_[0] == '\0') {
    int32_t r = dialogs_.RunPasswordDialog(name, cachedPassword_, sizeof cachedPassword_);
    // Terminates the buffer whatever the dialog wrote, so the copy below stays inside it.
    cachedPassword_[sizeof cachedPassword_ - 1] = '\0';
    if (r <= 0) {
      WipeSecret(cachedPassword_, sizeof cachedPassword_);
      password[0] = '\0';
      // No one to ask is no answer, not a request to stop.
      if (r == 0) Dialog().stopRequest = 1;
      return false;
    }
  }
  // A cached answer is handed out again without asking; an empty result returns false.
  CopyTextN(password, cachedPassword_, capacity);
  password[capacity - 1] = '\0';
  return password[0] != '\0';
}

void DialogPasswordPrompt::Wipe() {
  WipeSecret(cachedPassword_, sizeof cachedPassword_);
  if (gInstalled == this) gInstalled = nullptr;
}

void WipePasswords() {
  if (gInstalled != nullptr) gInstalled->Wipe();
  WipeKeyCache();
}

}  // namespace zeq
