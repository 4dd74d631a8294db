#include "app/script_phase.h"

namespace zeq {

namespace {
ScriptTexts gTexts;
}

void RunScriptPhase(DialogWindow* /*window*/, const char* /*scriptText*/, ScriptPhase /*phase*/) {
  // No script command is understood yet: every phase is empty.
}

ScriptTexts& ScriptOutput() {
  return gTexts;
}

}  // namespace zeq
