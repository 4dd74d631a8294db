#include "app/install_actions.h"

// Not carried out yet: each action is recognised by the script and called
// at its place, and does nothing so far.

namespace zeq {

void RunProgram(const std::string& /*command*/, bool /*wait*/) {}

void DeleteByMask(const std::string& /*mask*/) {}

void MakeShortcut(const std::string (&/*fields*/)[6]) {}

bool LoadSavedDestination(const std::string& /*scriptPath*/, std::string& /*destination*/) {
  return false;
}

void SaveDestination(const std::string& /*destination*/) {}

void RemoveTempFolder() {}

}  // namespace zeq
