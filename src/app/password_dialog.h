// The installer's password prompt: the dialog is shown at most once per run
// for a non-empty answer, which is kept (`cachedPassword`) and reused for
// every later request until the end of the process wipes it.
#pragma once

#include <cstddef>

#include "app/dialogs.h"
#include "archive/password_prompt.h"
#include "crypto/password_key.h"

namespace zeq {

class DialogPasswordPrompt : public PasswordPrompt {
 public:
  explicit DialogPasswordPrompt(Dialogs& dialogs) : dialogs_(dialogs) {}
  ~DialogPasswordPrompt() { Wipe(); }
  DialogPasswordPrompt(const DialogPasswordPrompt&) = delete;
  DialogPasswordPrompt& operator=(const DialogPasswordPrompt&) = delete;

  // Cancel empties the buffer and asks the running work to stop.
  bool AskPassword(const char* name, char* password, size_t capacity) override;
  void Wipe();

 private:
  Dialogs& dialogs_;
  char cachedPassword_[kPasswordSize] = {};
};

// Wipes the installed prompt's answer and the key cache: the end of the
// process, normal or not.
void WipePasswords();

}  // namespace zeq
