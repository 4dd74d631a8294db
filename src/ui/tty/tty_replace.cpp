// The replace and rename questions in a terminal: the existing file's and
// the archived file's size and time as the locale writes them, and one
// letter for each answer of the dialog. Without a terminal nothing waits:
// the question cannot be put.
#include <sys/stat.h>

#include <ctime>
#include <iterator>
#include <string>

#include "base/file_time.h"
#include "base/messages.h"
#include "ui/tty/locale_format.h"
#include "ui/tty/terminal.h"
#include "ui/tty/tty_dialogs.h"
#include "ui/tty/tty_messages.h"
#include "ui/tty/tty_question.h"

namespace zeq {

namespace {

std::string SizeLine(uint64_t size) {
  return "  " + tty::FormatGroupedSize(size) + " " + LoadMessage(kMsgBytes);
}

std::string TimeLine(const TimeFields& t) {
  return std::string("  ") + LoadMessage(kMsgModifiedOn) + " " + tty::FormatLocalDateTime(t);
}

// What the question tells about the existing entry: its size (not for a
// folder) and its time, nothing when it cannot be found again.
std::string ExistingFacts(const std::string& path, bool& isFolder) {
  isFolder = false;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "";
  isFolder = S_ISDIR(st.st_mode);
  std::string facts;
  if (!isFolder) facts += SizeLine(static_cast<uint64_t>(st.st_size)) + "\n";
  std::tm local{};
  time_t seconds = st.st_mtime;
  if (localtime_r(&seconds, &local) != nullptr) {
    TimeFields t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    facts += TimeLine(t) + "\n";
  }
  return facts;
}

}  // namespace

int32_t TtyDialogs::RunReplaceDialog(const char* name, uint64_t newFileSize, uint32_t newFileTime) {
  if (!interactive_) return 0;
  EraseProgress();
  std::string path = tty::NativePath(name);
  bool existingFolder = false;
  std::string text = std::string("\n") + LoadMessage(kMsgReplaceExists) + "\n  " + path + "\n" +
                     LoadMessage(kMsgReplaceExisting) + "\n" + ExistingFacts(path, existingFolder) +
                     LoadMessage(kMsgReplaceWithNew) + "\n";
  if (!existingFolder || newFileSize != 0) text += SizeLine(newFileSize) + "\n";
  TimeFields t;
  DosToFields(newFileTime, t);  // DOS times are local already
  text += TimeLine(t) + "\n";
  tty::WriteOut(text);
  // The answers in the order the question lists them.
  static constexpr int32_t kAnswers[] = {AnswerYes, AnswerYesToAll, AnswerRename,
                                         AnswerNo,  AnswerNoToAll,  AnswerCancel};
  const tty::Question q = tty::MakeQuestion(kMsgReplaceChoices, {}, std::size(kAnswers));
  std::string line;
  for (;;) {
    tty::WriteOut(q.text);
    switch (tty::ReadLine(line)) {
      case tty::ReadResult::Interrupted:
        tty::WriteOut("\n");
        return AnswerCancel;
      case tty::ReadResult::EndOfInput:
        tty::WriteOut("\n");
        return 0;
      case tty::ReadResult::Line:
        break;
    }
    const int answer = tty::AnswerOf(line, q.letters);
    if (answer >= 0) return kAnswers[answer];
  }
}

int32_t TtyDialogs::RunRenameDialog(char* name, size_t capacity) {
  if (!interactive_ || capacity == 0) return -1;
  EraseProgress();
  tty::WriteOut(LoadMessage(kMsgRenameTo));
  std::string line;
  tty::ReadResult r = tty::ReadLine(line);
  if (r != tty::ReadResult::Line) tty::WriteOut("\n");
  // An empty line, like Ctrl-C, goes back to the replace question.
  if (r != tty::ReadResult::Line || line.empty()) return 0;
  line = line.substr(0, capacity - 1);
  line.copy(name, line.size());
  name[line.size()] = '\0';
  return 1;
}

}  // namespace zeq
