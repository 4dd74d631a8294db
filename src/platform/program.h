// Starting programs and opening documents for the installer's Setup and
// Presetup commands, and waiting for them.
#pragma once

#include <cstdint>

namespace zeq::os {

using ProgramHandle = intptr_t;
inline constexpr ProgramHandle kNoProgram = -1;

// Whether a "/" right after a character of a command starts its switches.
// Off Windows "/" separates folders, so there it belongs to the name.
#ifdef _WIN32
inline constexpr bool kSlashStartsSwitches = true;
#else
inline constexpr bool kSlashStartsSwitches = false;
#endif

struct ProgramStart {
  const char* file = nullptr;        // program or document
  const char* parameters = nullptr;  // null or text; POSIX splits it into words
  const char* verb = nullptr;        // null: the default action ("Install" for .inf)
  bool showErrors = false;           // the system may show its own error boxes
};

// Starts the program or opens the document with its associated program.
// True when it was started; `process` is then the started process when the
// system reports one, else kNoProgram.
bool StartProgram(const ProgramStart& start, ProgramHandle& process);

// Waits until the process ends. `window` is the native window of the start
// dialog or null: Windows hides it meanwhile and keeps the thread's message
// queue drained.
void WaitForProgram(ProgramHandle process, void* window);
void CloseProgram(ProgramHandle process);

// The name is started as a program of its own, not through a document
// association, so no pause is needed for the shell to hand it over (POSIX: an
// executable regular file; Windows answers by the extension elsewhere).
bool StartsWithoutShell(const char* file);

}  // namespace zeq::os
