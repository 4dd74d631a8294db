/*
 * Keeps the installed prompt in one file-level pointer, which is null until SetPasswordPrompt is
 * called.
 */
#include "archive/password_prompt.h"

namespace zeq {

namespace {

PasswordPrompt* gPrompt = nullptr;

}  // namespace

PasswordPrompt* CurrentPasswordPrompt() {
  return gPrompt;
}

void SetPasswordPrompt(PasswordPrompt* prompt) {
  gPrompt = prompt;
}

}  // namespace zeq
