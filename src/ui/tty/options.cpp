/*
 * Handles the installer's own command-line actions on Linux. ParseOptions consumes the leading
 * options and counts what it took, so the caller can pass the rest to the usual command line.
 * ListEntries walks the archive's block headers and prints one row per file entry. CheckEntries
 * runs a test command through an ExtractJob, with a frontend that splits log lines between stdout
 * and stderr. Both build the CRC table and reset the error state first, then return the recorded
 * exit code.
 */
#include "ui/tty/options.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "archive/archive_reader.h"
#include "base/charset.h"
#include "base/error_state.h"
#include "base/frontend.h"
#include "base/messages.h"
#include "crypto/crc32.h"
#include "extract/extract_job.h"
#include "extract/extract_options.h"
#include "extract/unix_entries.h"
#include "ui/tty/tty_messages.h"

namespace zeq::tty {

namespace {

// "drwxr-x---" for an entry made on Unix; a Windows entry reads as a folder,
// a read-only or a plain file.
std::string ModeText(const FileEntry& e) {
  // Only Unix entries with a nonzero type field under 0xF000 get the full form; every other entry
  // falls through to the fixed strings below.
  if (e.creatorOs == kCreatorUnix && (e.attributes & 0xF000) != 0) {
    std::string text(10, '-');
    uint32_t type = e.attributes & 0xF000;
    text[0] = e.IsFolder() ? 'd' : type == 0xA000 ? 'l' : '-';
    const char* letters = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) {
      // Bit 0400 >> i walks owner, group and other read-write-execute in order; for example, low
      // bits 0750 give rwxr-x--- after the type letter.
      if ((e.attributes & (0400u >> i)) != 0) text[i + 1] = letters[i];
    }
    return text;
  }
  if (e.IsFolder()) return "d---------";
  return (e.attributes & kAttrReadOnly) != 0 ? "-r--------" : "----------";
}

// Lines of a check: errors on the standard error, the rest on the output.
class CheckFrontend : public NoWindowFrontend {
 public:
  void AppendLogLine(bool bold, const char* text) override {
    // Bold lines are the check's errors and go to stderr, the rest to stdout, both with forward
    // slashes.
    std::fprintf(bold ? stderr : stdout, "%s\n", NativePath(text).c_str());
  }
};

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      ++o.taken;
      break;
    }
    if (a == "--help") {
      o.action = OptionAction::Help;
    } else if (a == "--list") {
      o.action = OptionAction::List;
    } else if (a == "--check") {
      o.action = OptionAction::Check;
    } else if (a == "--overwrite") {
      o.overwrite = true;
    } else if (a == "--skip-existing") {
      o.skipExisting = true;
    } else if (a == "--target" || a.rfind("--target=", 0) == 0) {
      if (a == "--target") {
        if (i + 1 >= argc) {
          o.action = OptionAction::Error;
          o.problem = "--target needs a folder";
          return o;
        }
        o.target = argv[++i];
        ++o.taken;
      } else {
        o.target = a.substr(9);
      }
      if (o.target.empty()) {
        o.action = OptionAction::Error;
        o.problem = "--target needs a folder";
        return o;
      }
    } else {
      // The first word that is not one of these options ends the scan without being taken, so
      // unknown "--" words and "/s" pass to the program.
      break;
    }
    // Example: setup --list --target /opt /s ends with action List, target /opt and taken 3.
    ++o.taken;
  }
  // Checked after the scan, so the conflict is caught in either order and replaces any action
  // chosen earlier.
  if (o.overwrite && o.skipExisting) {
    o.action = OptionAction::Error;
    o.problem = "--overwrite and --skip-existing exclude each other";
  }
  return o;
}

std::string UsageText(const char* program) {
  std::string p = program != nullptr ? program : "setup";
  return "Usage: " + p +
         " [--help] [--list] [--check] [--target DIR] [--overwrite | --skip-existing]"
         " [/s] [switches for the setup program]\n"
         "\n"
         "Installs the files this program carries.\n"
         "\n"
         "  --help           show this help and do nothing else\n"
         "  --list           list the files it carries and do nothing else\n"
         "  --check          test every file without writing anything\n"
         "  --target DIR     install into DIR (created when missing)\n"
         "  --overwrite      replace existing files without asking\n"
         "  --skip-existing  keep existing files without asking\n"
         "  /s               install without questions; messages only on errors\n"
         "\n"
         "These options come first. The rest of the command line is read as on\n"
         "Windows: \"/s\" (or \"-s\" after a switch) runs silently, and the text from\n"
         "the first \" /\" on is handed to the setup program.\n"
         "Exit codes: 0 ok, 1 warning, 2 fatal error, 3 damaged data, 5 write\n"
         "error, 6 open error, 7 usage error, 8 out of memory, 9 create error,\n"
         "255 cancelled (also by Ctrl-C, SIGTERM, SIGHUP).\n";
}

int ListEntries(const std::string& modulePath) {
  BuildCrcTable();
  ResetErrorState();
  auto reader = std::make_unique<ArchiveReader>();
  // If the archive cannot be opened, nothing is printed; the open failure is recorded and the
  // recorded code is returned.
  if (!reader->OpenArchive(modulePath.c_str(), nullptr)) {
    RecordExitCode(ExitCode::OpenFailed);
    return static_cast<int>(RecordedExitCode());
  }
  std::printf("Mode               Size  Modified             Name\n");
  int files = 0;
  int64_t total = 0;
  bool ended = false;
  // Headers are read until none is left or the end block is met; only file blocks print a row, and
  // every block is skipped to reach the next.
  while (reader->FetchHeader() != 0) {
    if (reader->currentType == BlockType::End) {
      ended = true;
      break;
    }
    if (reader->currentType == BlockType::File) {
      FileEntry& e = reader->fileEntry;
      char name[kNameCapacity * 3];
      // The wide name is used only when the entry has one and it converts; otherwise the stored
      // name is shown through the OEM conversion.
      if (!(e.Has(EntryFlag::UnicodeName) && WideToAnsi(e.wideName, name, sizeof name))) {
        std::snprintf(name, sizeof name, "%s", OemToAnsiShown(e.name));
      }
      const TimeFields& t = e.mtime;
      std::printf("%s %12" PRId64 "  %04d-%02d-%02d %02d:%02d:%02d  %s\n", ModeText(e).c_str(),
                  e.unpackedSize, t.year, t.month, t.day, t.hour, t.minute, t.second,
                  NativePath(name).c_str());
      ++files;
      total += e.unpackedSize;
    }
    reader->SkipToNextBlock();
  }
  // With no end block, a reader still open whose block position has reached the archive's length
  // means the data stopped short, and this counts as a warning.
  if (!ended && reader->IsOpen() && reader->blockStart == reader->Length()) {
    std::fprintf(stderr, "%s\n", LoadMessage(kMsgUnexpectedEnd));
    RecordExitCode(ExitCode::Warning);
  }
  std::printf("%d entries, %" PRId64 " bytes\n", files, total);
  return static_cast<int>(RecordedExitCode());
}

int CheckEntries(const std::string& modulePath) {
  BuildCrcTable();
  ResetErrorState();
  auto options = std::make_unique<ExtractOptions>();
  // Command T with the mask * and this archive makes the job test every entry.
  options->command[0] = 'T';
  options->command[1] = '\0';
  options->fileMasks.AddName("*");
  options->archiveNames.AddName(modulePath.c_str());
  CheckFrontend frontend;
  // The frontend is set before the job runs and cleared only after the job is destroyed, before
  // the frontend leaves scope.
  SetFrontend(&frontend);
  auto job = std::make_unique<ExtractJob>();
  job->RunCommand(*options);
  job.reset();
  SetFrontend(nullptr);
  int code = static_cast<int>(RecordedExitCode());
  if (code == 0) std::printf("All OK\n");
  return code;
}

}  // namespace zeq::tty
