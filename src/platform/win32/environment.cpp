/*
 * Wraps kernel32 and registry calls that expand environment text, find the Program Files folder
 * and find the temporary folder. Each copies into a fixed stack buffer. When the call fails or the
 * result would not fit, expansion returns the input text unchanged and the folder lookups return
 * an empty string.
 */
#include "platform/environment.h"

#include <windows.h>

namespace zeq::os {

namespace {
// ExpandEnvironmentStringsA counts the terminating null in its result, so a result of up to
// kValueLimit - 1 characters fits.
constexpr DWORD kValueLimit = 4096;
constexpr DWORD kPathLimit = 1024;
}  // namespace

std::string ExpandEnvironmentText(const char* text) {
  char buffer[kValueLimit];
  DWORD n = ExpandEnvironmentStringsA(text, buffer, kValueLimit);
  // Too long for the buffer: the text stays unexpanded.
  if (n == 0 || n > kValueLimit) return text;
  return buffer;
}

std::string ProgramFilesFolder() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return std::string();
  }
  char buffer[kPathLimit] = {};
  // One byte is held back so the value can be null-terminated below even when the registry stored
  // it without a terminator.
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  LONG r = RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                            &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
  // size is the count of bytes stored, with or without a null; capping it keeps the terminator
  // inside the buffer.
  buffer[size < sizeof buffer ? size : sizeof buffer - 1] = '\0';
  return buffer;
}

std::string TempFolder() {
  char buffer[kPathLimit] = {};
  DWORD n = GetTempPathA(kPathLimit, buffer);
  // GetTempPathA returns the length without the null when the path fits, and the size it would
  // need when it does not, so n at or above the limit means the path did not fit.
  if (n == 0 || n >= kPathLimit) return std::string();
  return buffer;
}

bool DriveLettersAreRoots() {
  return true;
}

}  // namespace zeq::os
