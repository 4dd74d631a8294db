// The password prompt in a terminal. The answer is read from the controlling
// terminal with the echo off; with no terminal, one line of the standard
// input when it is a pipe or a file (`printf 'secret\n' | ./setup /s`). It
// never comes from the environment or the command line and is never shown.
#include "base/messages.h"
#include "platform/secret.h"
#include "ui/tty/tty_dialogs.h"
#include "ui/tty/tty_messages.h"

namespace zeq {

int32_t TtyDialogs::RunPasswordDialog(const char* name, char* password, size_t capacity) {
  EraseProgress();
  std::string prompt = tty::DialogText("GETPASSWORD1", "&Enter password for the encrypted file:");
  prompt += "\n  ";
  prompt += name != nullptr ? name : "";
  prompt += "\n";
  prompt += LoadMessage(kMsgPassword);
  switch (os::ReadSecretLine(prompt.c_str(), password, capacity)) {
    case os::SecretResult::Line:
      return 1;
    case os::SecretResult::EndOfInput:
      return 0;
    case os::SecretResult::NoInput:
      break;
  }
  return -1;
}

}  // namespace zeq
