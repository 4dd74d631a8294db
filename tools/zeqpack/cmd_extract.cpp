#include <cstdio>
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

int ExtractCommand(const std::string& archive, const std::vector<std::string>& masks,
                   const ExtractSwitches& switches, bool test) {
  namespace fs = std::filesystem;
  CliFrontend frontend;
  SetFrontend(&frontend);
  SetReplacePrompt(&frontend);
  BuildCrcTable();
  ResetErrorState();

  std::error_code ec;
  std::string archivePath = fs::absolute(archive, ec).string();
  if (ec) archivePath = archive;
  if (!test && !switches.destination.empty()) {
    fs::create_directories(switches.destination, ec);
    fs::current_path(switches.destination, ec);
    if (ec) {
      std::fprintf(stderr, "zeqpack: cannot enter %s: %s\n", switches.destination.c_str(),
                   ec.message().c_str());
      return static_cast<int>(ExitCode::CreateFailed);
    }
  }

  auto options = std::make_unique<ExtractOptions>();
  options->command[0] = test ? 'T' : 'X';
  options->command[1] = '\0';
  if (masks.empty()) options->fileMasks.AddName("*");
  for (const std::string& m : masks) options->fileMasks.AddName(m.c_str());
  options->archiveNames.AddName(archivePath.c_str());
  options->overwriteMode = switches.overwriteMode;
  auto job = std::make_unique<ExtractJob>();
  job->RunCommand(*options);
  job.reset();

  int code = static_cast<int>(RecordedExitCode());
  if (code == 0) std::printf("All OK\n");
  SetReplacePrompt(nullptr);
  SetFrontend(nullptr);
  return code;
}

}  // namespace zeq::cli
