/*
 * Process facts over kernel32: the command line, the module path, environment variables, the tick
 * count, sleeping and exit. SetArguments rebuilds one command line from an argv array and keeps it
 * in a file-level string. CommandLine returns that string when it is non-empty and the system's
 * line otherwise. SetArguments must therefore run before CommandLine for the handed-over arguments
 * to be seen.
 */
#include "platform/process.h"

#include <windows.h>

namespace zeq::os {

namespace {
// A command line handed over in place of the system's; empty: none.
std::string gHandedOver;
}  // namespace

void SetArguments(int argc, char** argv) {
  // Cleared first, so a call with no arguments leaves it empty and CommandLine falls back to the
  // system's line.
  gHandedOver.clear();
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i > 0) gHandedOver += ' ';
    // Non-empty arguments without a space, tab or quote go in bare. Others are wrapped in quotes,
    // with each inner quote preceded by a backslash: the argument a b"c becomes "a b\"c".
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
      gHandedOver += a;
      continue;
    }
    gHandedOver += '"';
    for (char c : a) {
      if (c == '"') gHandedOver += '\\';
      gHandedOver += c;
    }
    gHandedOver += '"';
  }
}

std::string CommandLine() {
  if (!gHandedOver.empty()) return gHandedOver;
  const char* line = GetCommandLineA();
  return line != nullptr ? std::string(line) : std::string();
}

std::string ModulePath() {
  char buffer[1024];
  DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  // n equal to the buffer size means the path was cut short, so it is rejected along with failure.
  if (n == 0 || n >= sizeof buffer) return std::string();
  return std::string(buffer, n);
}

bool SetEnvironment(const char* name, const char* value) {
  return SetEnvironmentVariableA(name, value) != 0;
}

bool GetEnvironment(const char* name, std::string& value) {
  char buffer[4096];
  DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  // A missing variable gives 0 and a value too long for the buffer gives its needed size, so both
  // count as not found, as does an empty value.
  if (n == 0 || n >= sizeof buffer) return false;
  value.assign(buffer, n);
  return true;
}

uint32_t TickCount() {
  return GetTickCount();
}
void SleepMilliseconds(uint32_t ms) {
  Sleep(ms);
}

void ExitProcess(int status) {
  ::ExitProcess(static_cast<UINT>(status));
}

}  // namespace zeq::os
