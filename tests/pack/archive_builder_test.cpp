#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "archive/archive_reader.h"
#include "crypto/crc32.h"
#include "extract/extract_job.h"
#include "support/recording_frontend.h"
#include "zeqpack/lib/archive_builder.h"
#include "zeqpack/lib/tree_scan.h"

namespace zeq {
namespace {

namespace fs = std::filesystem;

class BuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("zeq-pack-" + std::to_string(std::random_device{}()));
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
  void Write(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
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
  int Extract(const std::string& archive, const fs::path& into) {
    fs::create_directories(into);
    fs::current_path(into);
    ExtractOptions options;
    options.fileMasks.AddName("*");
    options.archiveNames.AddName(archive.c_str());
    auto job = std::make_unique<ExtractJob>();
    job->RunCommand(options);
    fs::current_path(saved_);
    return static_cast<int>(RecordedExitCode());
  }

  test::RecordingFrontend ui;
  fs::path root_, saved_;
};

TEST_F(BuilderTest, TreeRoundTripsThroughTheExtractor) {
  fs::path src = root_ / "src";
  Write(src / "a.txt", "alpha");
  Write(src / "empty", "");
  Write(src / "sub" /
            "\xC3\x9C"
            "n\xC3\xAF.txt",
        std::string(300000, 'u'));
  fs::create_directories(src / "sub" / "hollow");
  fs::permissions(src / "a.txt",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  struct timespec times[2] = {{1000000000, 250000000}, {1100000000, 987654300}};
  ASSERT_EQ(utimensat(AT_FDCWD, (src / "a.txt").c_str(), times, 0), 0);

  for (BuildOptions options : {BuildOptions{}, BuildOptions{NameForm::Packed, true, false, 0}}) {
    std::string archive = Build({src.string() + "/."}, options, {});
    fs::path out = root_ / ("out" + std::to_string(options.storeExtTime));
    EXPECT_EQ(Extract(archive, out), 0);
    std::ifstream big(out / "sub" /
                          "\xC3\x9C"
                          "n\xC3\xAF.txt",
                      std::ios::binary);
    std::string content{std::istreambuf_iterator<char>(big), {}};
    EXPECT_EQ(content, std::string(300000, 'u'));
    EXPECT_TRUE(fs::is_directory(out / "sub" / "hollow"));
    EXPECT_EQ(fs::file_size(out / "empty"), 0u);
    struct stat st;
    ASSERT_EQ(stat((out / "a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // An even second survives the DOS time of an entry without extended time.
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
    if (options.storeExtTime) {
      EXPECT_EQ(st.st_mtim.tv_nsec, 987654300);
    } else {
      EXPECT_EQ(st.st_mtim.tv_nsec, 0);
    }
  }
}

TEST_F(BuilderTest, InstallerKeepsTheModuleInFront) {
  Write(root_ / "module.bin", std::string(5000, 'M'));
  Write(root_ / "src" / "f.txt", "file");
  std::string archive =
      Build({(root_ / "src").string()}, BuildOptions{}, (root_ / "module.bin").string());
  std::ifstream in(archive, std::ios::binary);
  std::string head(5007, '\0');
  in.read(head.data(), head.size());
  EXPECT_EQ(head.substr(0, 5000), std::string(5000, 'M'));
  EXPECT_EQ(head.substr(5000, 4), "Zeq!");
  EXPECT_EQ(Extract(archive, root_ / "x"), 0);
  EXPECT_TRUE(fs::exists(root_ / "x" / "src" / "f.txt"));
}

TEST_F(BuilderTest, LargeSizesFlagIsReadBack) {
  Write(root_ / "src" / "f.bin", "12345");
  BuildOptions options;
  options.forceLargeSizes = true;
  std::string archive = Build({(root_ / "src" / "f.bin").string()}, options);
  ArchiveReader reader;
  ASSERT_TRUE(reader.OpenArchive(archive.c_str(), nullptr));
  ASSERT_NE(reader.FetchHeader(), 0u);
  ASSERT_EQ(reader.currentType, BlockType::File);
  EXPECT_TRUE(reader.fileEntry.Has(EntryFlag::LargeSizes));
  EXPECT_EQ(reader.fileEntry.unpackedSize, 5);
  EXPECT_EQ(reader.fileEntry.dataCrc, Crc32Of("12345", 5));
  EXPECT_STREQ(reader.fileEntry.name, "f.bin");
}

TEST_F(BuilderTest, MissingPathIsRefused) {
  std::vector<TreeItem> items;
  ScanReport report;
  EXPECT_FALSE(ScanTree({(root_ / "nope").string()}, items, report));
}

}  // namespace
}  // namespace zeq
