// The installer on POSIX systems: the same flow as the Windows program, with
// the terminal in place of the dialogs, and the options a Linux user expects
// in front of the usual command line.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "app/archive_phases.h"
#include "app/main_flow.h"
#include "app/sfx_settings.h"
#include "app/terminal_messages.h"
#include "base/format.h"
#include "base/messages.h"
#include "platform/process.h"
#include "ui/tty/options.h"
#include "ui/tty/terminal.h"
#include "ui/tty/tty_dialogs.h"

namespace {

// Exit status returned when the options cannot be parsed.
constexpr int kUsageError = 7;

// A relative path is joined to the working folder, so app in /home/u becomes /home/u/app. When the
// folder cannot be read, the path is returned as given.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return path;
  return std::string(buffer) + "/" + path;
}

// "Installed 12 files (3456 bytes) into /opt/app in 0.4 s"
void ShowSummary(const std::string& folder, uint32_t startTicks) {
  const zeq::ExtractionTotals& t = zeq::LastExtractionTotals();
  char bytes[32], seconds[32], line[2048];
  std::snprintf(bytes, sizeof bytes, "%" PRId64, t.bytes);
  uint32_t ms = zeq::os::TickCount() - startTicks;
  // Seconds with one decimal by integer division, so 1234 ms gives 1.2; the unsigned subtraction
  // still works when the tick count wraps.
  std::snprintf(seconds, sizeof seconds, "%u.%u", ms / 1000, ms % 1000 / 100);
  zeq::FormatText(line, sizeof line, zeq::LoadMessage(zeq::kMsgRunSummary), t.files, bytes,
                  folder.c_str(), seconds);
  zeq::tty::WriteOut(std::string(line) + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t start = zeq::os::TickCount();
  zeq::tty::Options options = zeq::tty::ParseOptions(argc, argv);
  // The usual command line is what follows the options.
  std::vector<char*> rest{argv[0]};
  // options.taken counts the arguments the options consumed after the program name; with 2 taken,
  // everything from argv[3] on is passed along.
  for (int i = 1 + options.taken; i < argc; ++i) rest.push_back(argv[i]);
  rest.push_back(nullptr);
  // Done before anything reads CommandLine, so that it returns only the program name and the
  // remaining arguments.
  zeq::os::SetArguments(static_cast<int>(rest.size() - 1), rest.data());
  zeq::SetMessageVariant(zeq::TerminalMessage);

  switch (options.action) {
    case zeq::tty::OptionAction::Help:
      zeq::tty::WriteOut(zeq::tty::UsageText(argv[0]));
      return 0;
    case zeq::tty::OptionAction::Error:
      zeq::tty::WriteErr(options.problem + "\n\n" + zeq::tty::UsageText(argv[0]), false);
      return kUsageError;
    case zeq::tty::OptionAction::List:
      // Both actions read the entries from the program's own file.
      return zeq::tty::ListEntries(zeq::os::ModulePath());
    case zeq::tty::OptionAction::Check:
      return zeq::tty::CheckEntries(zeq::os::ModulePath());
    case zeq::tty::OptionAction::Install:
      break;
  }

  // The answers for existing files are set before the flow runs so that its dialogs can use them.
  zeq::Settings().overwriteAll = options.overwrite;
  zeq::Settings().skipAll = options.skipExisting;
  zeq::TtyDialogs dialogs;
  if (!options.target.empty()) dialogs.ForceDestination(Absolute(options.target));
  int code = zeq::RunMainFlow(dialogs);
  // The summary appears only after success, outside silent mode 1, and when the dialogs recorded a
  // destination.
  if (code == 0 && zeq::Settings().silentMode != 1 && !dialogs.InstalledInto().empty()) {
    ShowSummary(dialogs.InstalledInto(), start);
  }
  // Ends the process with the flow's code instead of returning from main.
  zeq::os::ExitProcess(code);
}
