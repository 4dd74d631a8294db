// Where a password comes from when one is needed and none is known: the
// front end's prompt. Nothing is asked when no prompt is installed.
#pragma once

#include <cstddef>

namespace zeq {

class PasswordPrompt {
 public:
  // Fills `password` (capacity bytes with the terminator) for the named
  // archive or file; false when the user cancelled or gave nothing.
  virtual bool AskPassword(const char* name, char* password, size_t capacity) = 0;

 protected:
  ~PasswordPrompt() = default;
};

// The running program's prompt; null when there is none.
PasswordPrompt* CurrentPasswordPrompt();
void SetPasswordPrompt(PasswordPrompt* prompt);

}  // namespace zeq
