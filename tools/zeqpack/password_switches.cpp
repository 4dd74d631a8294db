/*
 * Parses the password switches and runs the password session of one command. PasswordSession
 * installs itself as the program's prompt while it lives and wipes its stored password and the key
 * cache when it ends. Start takes the password from -pTEXT or reads it, and for "a" turns it into
 * the encryption options; AskPassword later serves every request from that stored password,
 * reading one first only when none is held yet.
 */
#include "password_switches.h"

#include <cstdio>
#include <cstring>

#include "base/error_state.h"
#include "base/text.h"
#include "platform/secret.h"

namespace zeq::cli {

namespace {

// Same value as the usage error code listed in the help text.
constexpr int kUsageError = 7;
constexpr int kCancelled = static_cast<int>(ExitCode::Cancelled);

}  // namespace

bool PasswordSwitches::Parse(const std::string& arg, const std::string& command) {
  if (arg == "-p") {
    ask = true;
  } else if (arg.rfind("-p", 0) == 0) {
    given = true;
    text = arg.substr(2);
  } else if (arg == "-hp" && command == "a") {
    headers = true;
  } else if (arg == "-ev29" && command == "a") {
    version = 29;
  } else if (arg == "-ns" && command == "a") {
    salt = false;
  } else {
    return false;
  }
  return true;
}

PasswordSession::PasswordSession() {
  SetPasswordPrompt(this);
}

// The prompt is unhooked before the secrets are wiped, so nothing can ask this session for them
// afterwards.
PasswordSession::~PasswordSession() {
  SetPasswordPrompt(nullptr);
  WipeSecret(password_, sizeof password_);
  WipeKeyCache();
}

int PasswordSession::Read(const char* name, bool confirm) {
  char prompt[1200];
  std::snprintf(prompt, sizeof prompt, "Enter password%s%s: ", name != nullptr ? " for " : "",
                name != nullptr ? name : "");
  // Two bytes larger than password_, so an answer too long to store still reaches the length check
  // below instead of fitting silently.
  char line[kPasswordSize + 2];
  os::SecretResult r = os::ReadSecretLine(prompt, line, sizeof line);
  if (r == os::SecretResult::NoInput) {
    std::fprintf(
        stderr,
        "zeqpack: a password is needed, and there is no terminal or input to read it from\n");
    return kCancelled;
  }
  if (r == os::SecretResult::EndOfInput) return kCancelled;
  int code = 0;
  if (TextLength(line) >= kPasswordSize) {
    std::fprintf(stderr, "zeqpack: a password has at most %zu bytes\n", kPasswordSize - 1);
    code = kUsageError;
  } else if (confirm && os::HasControllingTerminal()) {
    char again[kPasswordSize + 2];
    r = os::ReadSecretLine("Enter the password again: ", again, sizeof again);
    if (r != os::SecretResult::Line) {
      code = kCancelled;
    } else if (std::strcmp(line, again) != 0) {
      std::fprintf(stderr, "zeqpack: the passwords differ\n");
      code = kUsageError;
    }
    WipeSecret(again, sizeof again);
  }
  // Copied only when every check passed; the typed line is wiped either way.
  if (code == 0) CopyTextN(password_, line, sizeof password_);
  WipeSecret(line, sizeof line);
  return code;
}

int PasswordSession::Start(const PasswordSwitches& switches, const std::string& command,
                           EncryptionOptions& encryption) {
  bool creating = command == "a";
  if (switches.given) {
    // kPasswordSize counts the terminating zero, so at most kPasswordSize - 1 characters fit.
    if (switches.text.size() >= kPasswordSize) {
      std::fprintf(stderr, "zeqpack: a password has at most %zu bytes\n", kPasswordSize - 1);
      return kUsageError;
    }
    CopyTextN(password_, switches.text.c_str(), sizeof password_);
  } else if (switches.ask || (creating && switches.headers)) {
    int code = Read(nullptr, creating);
    if (code != 0) return code;
  }
  // Reading may yield an empty line, which is rejected for -hp here.
  if (creating && switches.headers && password_[0] == '\0') {
    std::fprintf(stderr, "zeqpack: -hp needs a password that is not empty\n");
    return kUsageError;
  }
  // An empty password leaves the options untouched, so "a" then writes an unencrypted archive.
  if (creating && password_[0] != '\0') {
    encryption.password = password_;
    encryption.version = switches.version;
    encryption.salt = switches.salt;
    encryption.headers = switches.headers;
  }
  return 0;
}

bool PasswordSession::AskPassword(const char* name, char* password, size_t capacity) {
  // Reads only while no password is held, so a later request reuses the first answer without
  // asking again.
  if (password_[0] == '\0' && Read(name, false) != 0) return false;
  CopyTextN(password, password_, capacity);
  // Terminates the copy even when password_ fills the whole capacity; an empty result reports that
  // no password is available.
  password[capacity - 1] = '\0';
  return password[0] != '\0';
}

}  // namespace zeq::cli
