#include "platform/environment.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>

namespace zeq::os {

namespace {

// Found by %ProgramFiles% where no variable of that name is set, so that a
// script written for Windows finds its folder.
constexpr char kProgramFilesName[] = "ProgramFiles";

bool LookUp(const std::string& name, std::string& value) {
  const char* v = ::getenv(name.c_str());
  if (v != nullptr) {
    value = v;
    return true;
  }
  if (name == kProgramFilesName) {
    value = ProgramFilesFolder();
    return !value.empty();
  }
  return false;
}

}  // namespace

std::string ExpandEnvironmentText(const char* text) {
  std::string out;
  const char* p = text;
  while (*p != '\0') {
    const char* close = *p == '%' ? std::strchr(p + 1, '%') : nullptr;
    std::string value;
    if (close != nullptr && close > p + 1 && LookUp(std::string(p + 1, close), value)) {
      out += value;
      p = close + 1;
    } else if (close != nullptr) {
      // Not a known name: the first '%' stays, the second may open the next one.
      out.append(p, close);
      p = close;
    } else {
      out += *p++;
    }
  }
  return out;
}

std::string ProgramFilesFolder() {
  if (::geteuid() == 0) return "/opt";
  const char* home = ::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::string();
  std::string folder = std::string(home) + "/.local/opt";
  while (folder.size() > 1 && folder[folder.size() - 1] == '/' && folder[folder.size() - 2] == '/')
    folder.erase(folder.size() - 1);
  return folder;
}

std::string TempFolder() {
  const char* dir = ::getenv("TMPDIR");
  std::string folder = dir != nullptr && dir[0] == '/' ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool DriveLettersAreRoots() {
  return false;
}

}  // namespace zeq::os
