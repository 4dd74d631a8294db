// The spine of the installer: command line, own path, the start dialog with
// the comment and extraction phases inside it, and the exit code.
#pragma once

#include "app/dialogs.h"
#include "app/script_phase.h"

namespace zeq {

// Command line, own path and "sfxname"; fills Settings().
void StartUp();
// The exit code at the end of the main flow.
int FinalExitCode();

// The whole run with the given front end, up to the exit code (the caller
// ends the process with it). A fatal condition ends the process on the way.
int RunMainFlow(Dialogs& dialogs);

// The archive phases and the script as the flow calls them; tests put their
// own in place to drive the flow without an archive.
struct FlowSteps {
  void (*loadScript)();
  void (*runExtraction)();
  void (*runScriptPhase)(DialogWindow* window, const char* scriptText, ScriptPhase phase);
};
const FlowSteps& CurrentFlowSteps();
// Null restores the real steps.
void SetFlowSteps(const FlowSteps* steps);
// RunScriptPhase through the current steps with the script of the settings.
void RunPhase(DialogWindow* window, ScriptPhase phase);

}  // namespace zeq
