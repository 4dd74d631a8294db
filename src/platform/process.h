// Process-level services: command line, own path, environment, clock, exit.
#pragma once

#include <cstdint>
#include <string>

namespace zeq::os {

// POSIX front ends hand argv over before anything asks for the command line.
// On Windows the system's command line is used unless one was handed over
// (the tests do).
void SetArguments(int argc, char** argv);

// The whole command line as one text: the program name first, quoted when it
// holds a blank (as Windows hands it over); on POSIX rebuilt from argv the
// same way, each argument with a blank or quote in it quoted.
std::string CommandLine();

// Full path of the running program's own file.
std::string ModulePath();

bool SetEnvironment(const char* name, const char* value);
// Returns false when the variable is not set.
bool GetEnvironment(const char* name, std::string& value);

// Milliseconds from an arbitrary start, wrapping at 2^32.
uint32_t TickCount();
void SleepMilliseconds(uint32_t ms);

[[noreturn]] void ExitProcess(int status);

}  // namespace zeq::os
