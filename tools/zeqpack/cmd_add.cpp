/*
 * Runs the "a" command. It scans the inputs, refuses an output that would pack itself or replace a
 * file that is not an archive, and loads the optional message, comment and security files into the
 * build options. It then passes each scanned item in order to an ArchiveBuilder between Begin and
 * Finish. The work meter is started with the total file size and drives the progress line, and
 * FrontendScope keeps the front end installed for the build. With a volume size, the archive is
 * first written whole to a temporary file and then split. The result is a warning when paths were
 * skipped or the builder gave notes.
 */
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/path.h"
#include "cli_frontend.h"
#include "commands.h"
#include "comment_file.h"
#include "exit_codes.h"
#include "progress_line.h"
#include "security_file.h"
#include "volume_switches.h"
#include "zeqpack/lib/archive/output_checks.h"
#include "zeqpack/lib/archive/tree_scan.h"
#include "zeqpack/lib/meter/work_meter.h"

namespace zeq::cli {

namespace {

int Error(const std::string& message, int code) {
  std::fprintf(stderr, "zeqpack: %s\n", message.c_str());
  return code;
}

// The core's reports (out of memory) go through the archiver's front end
// while it is installed.
class FrontendScope {
 public:
  // The scope ends on every return path, error returns included, so the front end on the stack is
  // never left installed.
  explicit FrontendScope(Frontend& frontend) { SetFrontend(&frontend); }
  ~FrontendScope() { SetFrontend(nullptr); }
  FrontendScope(const FrontendScope&) = delete;
  FrontendScope& operator=(const FrontendScope&) = delete;
};

// Builder failure kinds not listed here, such as Read, give kExitFatal.
int ExitFor(BuildFailure failure) {
  switch (failure) {
    case BuildFailure::Create:
      return kExitCreateFailed;
    case BuildFailure::Open:
      return kExitOpenFailed;
    case BuildFailure::Write:
      return kExitWriteFailed;
    default:
      return kExitFatal;
  }
}

// Everything that would make the archive damage its inputs, or a file that
// is not an archive, is refused before anything is written.
int CheckOutput(const std::string& archive, const std::vector<std::string>& paths,
                const AddSwitches& switches) {
  // A non-empty result names the input that the archive is, or lies within. SameFile picks which
  // of the two messages applies.
  std::string holder = InputHolding(archive, paths);
  if (!holder.empty()) {
    bool same = SameFile(archive, holder);
    return Error(
        "will not write " + archive + ": " +
            (same ? "it is one of the inputs" : "it lies inside the input folder " + holder) +
            " (the archive would pack itself)",
        kExitUsage);
  }
  if (!switches.sfxModule.empty()) {
    if (SameFile(archive, switches.sfxModule)) {
      return Error("will not write " + archive + ": it is the -sfx module", kExitUsage);
    }
    std::string message;
    // Only a module that cannot be opened has its own exit code; every other failed check is
    // fatal.
    switch (CheckModule(switches.sfxModule, message)) {
      case ModuleCheck::Ok:
        break;
      case ModuleCheck::OpenFailed:
        return Error(message, kExitOpenFailed);
      default:
        return Error(message, kExitFatal);
    }
  }
  std::error_code ec;
  // With the error_code form, a failed status counts as no file, so the archive is treated as new.
  auto status = std::filesystem::status(archive, ec);
  if (std::filesystem::exists(status)) {
    if (std::filesystem::is_directory(status)) {
      return Error("cannot create " + archive + ": " + std::strerror(EISDIR), kExitCreateFailed);
    }
    // Without -y, only an existing Zeq archive may be replaced.
    if (!switches.force && !IsZeqArchive(archive)) {
      return Error(
          "will not replace " + archive + ": it exists and is not a Zeq archive (-y replaces it)",
          kExitCreateFailed);
    }
  }
  return kExitOk;
}

}  // namespace

int AddCommand(const std::string& archive, const std::vector<std::string>& paths,
               const AddSwitches& switches) {
  std::vector<TreeItem> items;
  ScanReport report;
  // A failed scan stands for missing paths: each one is reported, and nothing is written.
  if (!ScanTree(paths, items, report)) {
    for (const std::string& m : report.missing) {
      std::fprintf(stderr, "zeqpack: cannot find %s: %s\n", m.c_str(), std::strerror(ENOENT));
    }
    return kExitOpenFailed;
  }
  for (const SkippedPath& s : report.skipped) {
    std::fprintf(stderr, "zeqpack: skipped %s: %s\n", s.path.c_str(), s.reason.c_str());
  }
  // The output is checked only after skipped paths were reported, and before any option file is
  // loaded.
  if (int code = CheckOutput(archive, paths, switches); code != kExitOk) return code;
  BuildOptions build = switches.build;
  if (!switches.messageFile.empty()) {
    if (switches.sfxModule.empty())
      return Error("-msg needs -sfx: only installers carry messages", kExitUsage);
    // The block becomes moduleTail, which Begin writes right after the module.
    int code = LoadMessageBlockFile(switches.messageFile, switches.sfxModule, build.moduleTail);
    if (code != kExitOk) return code;
  }
  if (!switches.commentFile.empty()) {
    int code = LoadCommentFile(switches.commentFile, switches.commentUtf16, build.comment);
    if (code != kExitOk) return code;
  }
  if (!switches.securityFile.empty()) {
    int code = LoadSecurityFile(switches.securityFile, build.securityDescriptor);
    if (code != kExitOk) return code;
  }

  uint64_t total = 0;
  // Folders count zero, so files of 100 and 300 bytes give a total of 400.
  for (const TreeItem& item : items) total += item.isFolder ? 0 : item.size;
  work::Start(total);
  ProgressLine progress(!switches.quiet);
  CliFrontend frontend;
  frontend.progress = &progress;
  // Declared after progress and frontend, so it is destroyed first and uninstalls the front end
  // while both still exist.
  FrontendScope scope(frontend);

  ArchiveBuilder builder(build);
  // Volumes are cut from the finished archive.
  const bool volumes = switches.volumeSize != 0;
  // For example "set.zeq" is first built as "set.zeq.whole.tmp".
  const std::string output = volumes ? archive + ".whole.tmp" : archive;
  if (!builder.Begin(output, switches.sfxModule)) {
    return Error(builder.LastError(), ExitFor(builder.LastFailure()));
  }
  // The builder remembers this vector's address and recognises planned items by address, so Add
  // must get the elements of this same vector, unchanged and in order.
  builder.PlanItems(items);
  progress.FollowWorkMeter();
  uint64_t packed = 0;
  size_t noted = 0;
  for (const TreeItem& item : items) {
    if (!builder.Add(item)) {
      progress.Stop();
      return Error(builder.LastError(), ExitFor(builder.LastFailure()));
    }
    for (const std::string& note : builder.Notes()) progress.Line(stderr, "zeqpack: " + note);
    // Notes are counted over all items; any at all turn the final code into a warning.
    noted += builder.Notes().size();
    if (!switches.quiet) {
      std::string line = "Adding " + item.archiveName;
      ToSlashes(line.data());
      if (!item.isFolder) {
        // For a file of 100 bytes packed to 42, the line reads "Adding a.txt  42% " followed by
        // the coding name.
        line += "  " + RatioText(builder.LastPackedSize(), item.size) + " " + builder.LastCoding();
      }
      progress.Line(stdout, line);
    }
    packed += builder.LastPackedSize();
  }
  progress.Stop();
  if (!builder.Finish()) return Error(builder.LastError(), ExitFor(builder.LastFailure()));
  if (volumes) {
    int code = SplitOutput(output, archive, switches.sfxModule, switches.volumeSize,
                           switches.oldStyleVolumes, build.moduleTail.size());
    if (code != kExitOk) return code;
  }
  if (!switches.quiet) {
    // The summary sets the unpacked size of all files against the sum of every entry's packed
    // size.
    std::printf("%zu entries written to %s: %" PRIu64 " bytes packed to %" PRIu64 " (%s)\n",
                items.size(), archive.c_str(), total, packed, RatioText(packed, total).c_str());
  }
  return report.skipped.empty() && noted == 0 ? kExitOk : kExitWarning;
}

}  // namespace zeq::cli
