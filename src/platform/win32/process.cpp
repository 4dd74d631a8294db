#include "platform/process.h"

#include <windows.h>

namespace zeq::os {

void SetArguments(int, char**) {}

std::string CommandLine() {
  const char* line = GetCommandLineA();
  return line != nullptr ? std::string(line) : std::string();
}

std::string ModulePath() {
  char buffer[1024];
  DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) return std::string();
  return std::string(buffer, n);
}

bool SetEnvironment(const char* name, const char* value) {
  return SetEnvironmentVariableA(name, value) != 0;
}

bool GetEnvironment(const char* name, std::string& value) {
  char buffer[4096];
  DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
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
