#include "ui/tty/tty_replace.h"

#include <string>

#include "app/sfx_settings.h"
#include "file/output_names.h"
#include "ui/tty/terminal.h"

namespace zeq {

char TtyReplacePrompt::AskReplace(char* name, size_t, int64_t, uint32_t) {
  SfxSettings& s = Settings();
  std::string shown = name;
  for (char& c : shown)
    if (c == '\\') c = '/';
  char answer = kReplaceNotShown;
  if (s.overwriteAll) {
    answer = kReplaceYes;
  } else if (s.skipAll) {
    answer = kReplaceNo;
  } else if (tty::InputIsTerminal()) {
    std::string line;
    while (answer == kReplaceNotShown) {
      tty::WriteOut(shown +
                    " exists.  [y] Replace  [n] Keep  [a] Replace all  [k] Keep all  "
                    "[c] Cancel: ");
      tty::ReadResult r = tty::ReadLine(line);
      if (r == tty::ReadResult::Interrupted) {
        tty::WriteOut("\n");
        answer = kReplaceCancel;
      } else if (r != tty::ReadResult::Line) {
        tty::WriteOut("\n");
        answer = kReplaceNo;
      } else if (line == "y" || line == "Y") {
        answer = kReplaceYes;
      } else if (line == "n" || line == "N") {
        answer = kReplaceNo;
      } else if (line == "a" || line == "A") {
        s.overwriteAll = true;
        answer = kReplaceYes;
      } else if (line == "k" || line == "K") {
        s.skipAll = true;
        answer = kReplaceNo;
      } else if (line == "c" || line == "C") {
        answer = kReplaceCancel;
      }
    }
  }
  if (answer == kReplaceYes) ClearAttributes(name, nullptr);
  return answer;
}

}  // namespace zeq
