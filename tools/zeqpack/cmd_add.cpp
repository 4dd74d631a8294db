#include <cstdio>

#include "commands.h"
#include "zeqpack/lib/tree_scan.h"

namespace zeq::cli {

namespace {

constexpr int kWarning = 1;
constexpr int kFatal = 2;
constexpr int kCreateFailed = 9;

}  // namespace

int AddCommand(const std::string& archive, const std::vector<std::string>& paths,
               const AddSwitches& switches) {
  std::vector<TreeItem> items;
  ScanReport report;
  if (!ScanTree(paths, items, report)) {
    std::fprintf(stderr, "zeqpack: a named path does not exist\n");
    return kFatal;
  }
  for (const std::string& s : report.skipped) {
    std::fprintf(stderr, "zeqpack: skipped (not a regular file or folder): %s\n", s.c_str());
  }
  ArchiveBuilder builder(switches.build);
  if (!builder.Begin(archive, switches.sfxModule)) {
    std::fprintf(stderr, "zeqpack: %s\n", builder.LastError().c_str());
    return kCreateFailed;
  }
  for (const TreeItem& item : items) {
    std::printf("Adding %s\n", item.archiveName.c_str());
    if (!builder.Add(item)) {
      std::fprintf(stderr, "zeqpack: %s\n", builder.LastError().c_str());
      std::remove(archive.c_str());
      return kFatal;
    }
  }
  if (!builder.Finish()) {
    std::fprintf(stderr, "zeqpack: %s\n", builder.LastError().c_str());
    return kFatal;
  }
  std::printf("%zu entries written to %s\n", items.size(), archive.c_str());
  return report.skipped.empty() ? 0 : kWarning;
}

}  // namespace zeq::cli
