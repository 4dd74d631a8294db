// Shared set-up of the archiver tests: a scratch folder with a source tree,
// archives built from it by the builder, and an extraction job run over them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/error_state.h"
#include "extract/extract_job.h"
#include "extract/extract_options.h"
#include "pack/sample_data.h"
#include "support/recording_frontend.h"
#include "zeqpack/lib/archive/archive_builder.h"
#include "zeqpack/lib/archive/tree_scan.h"

namespace zeq::test {

namespace fs = std::filesystem;

class BuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    root_ = fs::temp_directory_path() /
            ("zeq-pack-" + std::to_string(std::random_device{}()) + "-" + std::to_string(++serial));
    fs::create_directories(root_ / "src");
    saved_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(saved_);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
  }
  static void Write(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string Build(const std::vector<std::string>& paths, const BuildOptions& options,
                    const std::string& module = {}) {
    std::vector<TreeItem> items;
    ScanReport report;
    EXPECT_TRUE(ScanTree(paths, items, report));
    std::string out = (root_ / "out.zeq").string();
    ArchiveBuilder b(options);
    EXPECT_TRUE(b.Begin(out, module));
    for (const auto& item : items) EXPECT_TRUE(b.Add(item)) << b.LastError();
    EXPECT_TRUE(b.Finish());
    return out;
  }
  // Builds root_/src into `archive` (a name under root_), extracts it into
  // root_/`into`, compares every file with its source and tests the archive;
  // returns the coding of each file, by archive name.
  std::map<std::string, std::string> RoundTripTree(const BuildOptions& options,
                                                   const std::string& archive,
                                                   const std::string& into) {
    std::vector<TreeItem> items;
    ScanReport report;
    EXPECT_TRUE(ScanTree({(root_ / "src" / ".").string()}, items, report));
    const std::string path = (root_ / archive).string();
    std::map<std::string, std::string> codings;
    {
      ArchiveBuilder b(options);
      EXPECT_TRUE(b.Begin(path));
      for (const auto& item : items) {
        EXPECT_TRUE(b.Add(item)) << b.LastError();
        if (!item.isFolder) codings[item.archiveName] = b.LastCoding();
      }
      EXPECT_TRUE(b.Finish());
    }
    const fs::path out = root_ / into;
    EXPECT_EQ(Extract(path, out), 0) << testing::PrintToString(ui.ErrorLines());
    for (auto it = fs::recursive_directory_iterator(root_ / "src");
         it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory()) continue;
      const fs::path rel = fs::relative(it->path(), root_ / "src");
      EXPECT_TRUE(Read(it->path()) == Read(out / rel)) << rel << " differs";
    }
    EXPECT_EQ(Extract(path, out, 'T'), 0);
    return codings;
  }
  // Runs one command ('X' or 'T') over the archive inside `into`; the exit
  // code is returned, also when the process would have ended.
  int Extract(const std::string& archive, const fs::path& into, char command = 'X') {
    fs::create_directories(into);
    fs::current_path(into);
    ResetErrorState();
    ExtractOptions options;
    options.command[0] = command;
    options.fileMasks.AddName("*");
    options.archiveNames.AddName(archive.c_str());
    int code;
    try {
      auto job = std::make_unique<ExtractJob>();
      job->RunCommand(options);
      code = static_cast<int>(RecordedExitCode());
    } catch (const ProcessEnded& end) {
      code = end.status;
    }
    fs::current_path(saved_);
    return code;
  }

  RecordingFrontend ui;
  fs::path root_, saved_;
};

}  // namespace zeq::test
