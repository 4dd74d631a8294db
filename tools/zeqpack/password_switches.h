// The archiver's password: switches that ask for it or give it, and the
// prompt that supplies it to the reader and the extraction. A password is
// typed on the terminal without echo (twice when creating an archive), or
// read as one line from the standard input when that is not a terminal.
#pragma once

#include <cstdint>
#include <string>

#include "archive/password_prompt.h"
#include "crypto/password_key.h"
#include "zeqpack/lib/crypto/archive_encryption.h"

namespace zeq::cli {

struct PasswordSwitches {
  bool ask = false;    // -p: ask before starting
  bool given = false;  // -pTEXT: on the command line (seen by other users)
  std::string text;
  bool headers = false;  // -hp: encrypt the headers too
  uint8_t version = 36;  // -ev29: the older key derivation
  bool salt = true;      // -ns: no salt (for tests)

  // Takes the switch when it is one of these; false otherwise.
  bool Parse(const std::string& arg, const std::string& command);
};

// Installed as the program's password prompt for the whole command.
class PasswordSession : public PasswordPrompt {
 public:
  PasswordSession();
  ~PasswordSession();
  PasswordSession(const PasswordSession&) = delete;
  PasswordSession& operator=(const PasswordSession&) = delete;

  // Gets the password the switches call for; for "a" it becomes the
  // encryption options. Returns 0 or the exit code to end with.
  int Start(const PasswordSwitches& switches, const std::string& command,
            EncryptionOptions& encryption);

  bool AskPassword(const char* name, char* password, size_t capacity) override;

 private:
  // Reads one answer; asks twice and compares when `confirm`.
  int Read(const char* name, bool confirm);

  char password_[kPasswordSize] = {};
};

}  // namespace zeq::cli
