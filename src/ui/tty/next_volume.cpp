// The next-volume question on the terminal: the missing name is shown; a
// typed path is tried instead, an empty line tries the same name again.
#include "base/messages.h"
#include "ui/tty/terminal.h"
#include "ui/tty/tty_dialogs.h"
#include "ui/tty/tty_messages.h"
#include "ui/tty/tty_question.h"

namespace zeq {

bool TtyDialogs::AskNextVolume(std::string& path) {
  // Nobody can bring the volume: it is absent at once.
  if (!interactive_) return false;
  EraseProgress();
  const tty::Question q =
      tty::MakeQuestion(kMsgVolumeQuestion, {tty::DialogText("ASKNEXTVOL", "Cancel")}, 1);
  tty::WriteOut("\n== " + tty::DialogText("ASKNEXTVOL", "Next volume is required") + " ==\n\n" +
                tty::DialogText("ASKNEXTVOL",
                                "You need to have the following volume to continue extraction:") +
                "\n  " + path + "\n" + q.text);
  std::string line;
  if (tty::ReadLine(line) != tty::ReadResult::Line) {
    tty::WriteOut("\n");
    return false;
  }
  if (tty::AnswerOf(line, q.letters) == 0) return false;
  if (!line.empty()) path = line;
  return true;
}

}  // namespace zeq
