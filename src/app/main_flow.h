// The spine of the installer: command line, own path, the comment phase, the
// extraction phase and the exit code.
#pragma once

namespace zeq {

// Command line, own path and "sfxname"; fills Settings().
void StartUp();
// The exit code at the end of the main flow.
int FinalExitCode();

}  // namespace zeq
