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
  bool tempMode = false;
  // Existing files are replaced (overwriteAll) or kept (skipAll) without a
  // question.
  bool overwriteAll = false;
  bool skipAll = false;
};

SfxSettings& Settings();
void ResetSettings();

}  // namespace zeq
