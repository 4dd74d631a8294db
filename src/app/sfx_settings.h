// Settings made by the command line, the script and the prompts.
#pragma once

#include <cstdint>
#include <string>

namespace zeq {

struct SfxSettings {
  std::string modulePath;  // the program's own file
  std::string switchTail;  // command-line text from the first " /"
  // 0 interactive; 1 no dialog unless errors are shown; 2 dialog that starts at once.
  int32_t silentMode = 0;
  bool silentFromCommandLine = false;
  std::string scriptText;  // the archive comment
  int32_t scriptLength = 0;
  // Existing files: replaced without a question, or kept without one.
  bool overwriteAll = false;
  bool skipAll = false;
  bool tempMode = false;          // extract into a new temporary folder
  bool tempModeDeclined = false;  // the TempMode question was answered No
  bool savePath = false;          // the destination is remembered for next time
  std::string scriptPath;         // the script's destination before a remembered one
};

// First part of the temporary folder's name.
inline constexpr char kTempFolderPrefix[] = "ZeqSFX";

SfxSettings& Settings();
void ResetSettings();

}  // namespace zeq
