/*
 * Runs the "x" and "t" commands through the core's ExtractJob. It checks that the archive opens
 * and installs one CliFrontend as both front end and replace prompt. It then enters the
 * destination folder, fills ExtractOptions from the masks and runs the job. The exit code comes
 * from the core's recorded error state, with an archive that holds no files counted as sound, and
 * a summary lists the error lines the front end kept.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/error_state.h"
#include "cli_frontend.h"
#include "commands.h"
#include "crypto/crc32.h"
#include "extract/extract_job.h"
#include "extract/extract_options.h"
#include "extract/output_file.h"

namespace zeq::cli {

// The core's message has no reason: the system's is given here.
bool CanOpenArchive(const std::string& archive) {
  // The file is opened only to get errno's reason, then closed at once.
  std::FILE* f = std::fopen(archive.c_str(), "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "zeqpack: cannot open %s: %s\n", archive.c_str(), std::strerror(errno));
    return false;
  }
  std::fclose(f);
  return true;
}

namespace {

// "All OK", or how many errors there were and which.
void PrintSummary(const CliFrontend& frontend, int code) {
  // Code 0 prints "All OK". A non-zero code with no kept error lines prints only the code.
  if (code == 0) {
    std::printf("All OK\n");
    return;
  }
  size_t n = frontend.errorLines.size();
  if (n == 0) {
    std::printf("Finished with exit code %d\n", code);
    return;
  }
  // For example two kept lines and code 3 print "2 errors (exit code 3):" and then each line
  // indented.
  std::printf("%zu error%s (exit code %d):\n", n, n == 1 ? "" : "s", code);
  for (const std::string& line : frontend.errorLines) std::printf("  %s\n", line.c_str());
}

}  // namespace

int ExtractCommand(const std::string& archive, const std::vector<std::string>& masks,
                   const ExtractSwitches& switches, bool test) {
  namespace fs = std::filesystem;
  if (!CanOpenArchive(archive)) return static_cast<int>(ExitCode::OpenFailed);
  CliFrontend frontend;
  ProgressLine progress(!switches.quiet);
  frontend.quiet = switches.quiet;
  frontend.testing = test;
  frontend.progress = &progress;
  SetFrontend(&frontend);
  SetReplacePrompt(&frontend);
  BuildCrcTable();
  // The error state is reset before the job, so the recorded code read later comes from this run
  // alone.
  ResetErrorState();

  std::error_code ec;
  // The path is made absolute before the current folder changes, so a relative name still finds
  // the archive. If that fails, the name as given is used.
  std::string archivePath = fs::absolute(archive, ec).string();
  if (ec) archivePath = archive;
  // Testing writes nothing, so it never changes folder.
  if (!test && !switches.destination.empty()) {
    fs::create_directories(switches.destination, ec);
    // current_path sets ec again, so the check below tells whether the folder could be entered.
    fs::current_path(switches.destination, ec);
    if (ec) {
      std::fprintf(stderr, "zeqpack: cannot enter %s: %s\n", switches.destination.c_str(),
                   ec.message().c_str());
      return static_cast<int>(ExitCode::CreateFailed);
    }
  }

  auto options = std::make_unique<ExtractOptions>();
  // 'T' selects testing and 'X' extraction, as a one-letter command string.
  options->command[0] = test ? 'T' : 'X';
  options->command[1] = '\0';
  // With no masks, every entry matches.
  if (masks.empty()) options->fileMasks.AddName("*");
  for (const std::string& m : masks) options->fileMasks.AddName(m.c_str());
  options->archiveNames.AddName(archivePath.c_str());
  options->overwriteMode = switches.overwriteMode;
  auto job = std::make_unique<ExtractJob>();
  job->RunCommand(*options);
  // The count is read before the job is destroyed; the job is destroyed before the progress line
  // stops and the code is read.
  bool nothingDone = job->extractedCount == 0;
  job.reset();

  progress.Stop();
  int code = static_cast<int>(RecordedExitCode());
  // The core counts an extraction without files as a warning (the
  // installer has nothing to install); an empty archive is sound, though.
  if (nothingDone && code == static_cast<int>(ExitCode::Warning) && frontend.errorLines.empty()) {
    if (masks.empty()) {
      std::printf("The archive holds no files\n");
      code = 0;
    } else {
      // With masks given, the code stays a warning, and the reason is kept for the summary.
      frontend.errorLines.push_back("No files match the names given");
      std::fprintf(stderr, "%s\n", frontend.errorLines.back().c_str());
    }
  }
  PrintSummary(frontend, code);
  SetReplacePrompt(nullptr);
  SetFrontend(nullptr);
  return code;
}

}  // namespace zeq::cli
