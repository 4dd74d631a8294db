#include <cinttypes>
#include <cstdio>

#include "commands.h"
#include "zeqpack/lib/archive/tree_scan.h"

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
  uint64_t total = 0, packed = 0;
  for (const TreeItem& item : items) {
    std::printf("Adding %s", item.archiveName.c_str());
    std::fflush(stdout);
    if (!builder.Add(item)) {
      std::printf("\n");
      std::fprintf(stderr, "zeqpack: %s\n", builder.LastError().c_str());
      std::remove(archive.c_str());
      return kFatal;
    }
    if (item.isFolder) {
      std::printf("\n");
    } else {
      std::printf("  %s %s\n", RatioText(builder.LastPackedSize(), item.size).c_str(),
                  builder.LastCoding().c_str());
    }
    total += item.isFolder ? 0 : item.size;
    packed += builder.LastPackedSize();
  }
  if (!builder.Finish()) {
    std::fprintf(stderr, "zeqpack: %s\n", builder.LastError().c_str());
    return kFatal;
  }
  std::printf("%zu entries written to %s: %" PRIu64 " bytes packed to %" PRIu64 " (%s)\n",
              items.size(), archive.c_str(), total, packed, RatioText(packed, total).c_str());
  return report.skipped.empty() ? 0 : kWarning;
}

}  // namespace zeq::cli
