// How a Setup or Presetup command divides into the program and its
// parameters.
#pragma once

#include <string>

namespace zeq {

struct ProgramCommand {
  std::string name;         // the program or document; opening quote dropped
  std::string writtenName;  // the same as written, a quoted one with its opening quote
  std::string parameters;
  bool hasParameters = false;
};

// Appends the installer's own switches (the text from its first " /"),
// preceded by a blank when they do not begin with one.
void AppendSwitchTail(std::string& command, const std::string& tail);

// The name ends at a blank (the parameters follow it), at a closing double
// quote (which counts as that blank), or, when `slashStartsSwitches`, after a
// character followed by '/' (the parameters start at the '/'). A quote
// without a partner makes the rest the name.
ProgramCommand SplitProgramCommand(const std::string& command, bool slashStartsSwitches);

}  // namespace zeq
