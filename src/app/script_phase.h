// The phases in which the archive comment runs as a script. The start dialog
// runs them in the order 7, 0, 3, 1, 5, 2, 6, 4.
#pragma once

#include <optional>
#include <string>

#include "app/dialogs.h"

namespace zeq {

enum class ScriptPhase : int32_t {
  PhaseDialog = 0,         // start dialog set-up: title, texts, destination
  PhaseAccepted = 1,       // after the license was accepted
  PhaseBeforeExtract = 2,  // Install pressed, right before the extraction
  PhaseLicense = 3,        // inside the license dialog
  PhaseFinal = 4,          // after the start dialog closed without errors
  PhaseInstall = 5,        // Install pressed, destination entered
  PhaseAfterExtract = 6,   // after the extraction
  PhaseInitial = 7,        // right after the comment was read
};

// Runs the script commands that act in `phase`. `window` is the dialog the
// commands talk to (the start or the license dialog), null when none exists.
void RunScriptPhase(DialogWindow* window, const char* scriptText, ScriptPhase phase);

// Texts the script gives the dialogs; each is shown once and then released.
struct ScriptTexts {
  std::optional<std::string> introText;    // "Text"
  std::optional<std::string> licenseText;  // "License"
};
ScriptTexts& ScriptOutput();

}  // namespace zeq
