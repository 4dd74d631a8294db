/*
 * Builds archives from scratch trees with the fixture's builder, then checks what the extraction
 * job, the archive reader and the tree scan make of them. A tree with an empty file, a non-ASCII
 * name, a large file, an empty folder and a read-only file with set times is extracted under two
 * option sets. An installer module is checked to come before the archive marker. A forced
 * large-sizes flag, size, CRC and name are read back, and a missing source path is refused.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "archive/archive_reader.h"
#include "crypto/crc32.h"
#include "pack/builder_fixture.h"

namespace zeq {
namespace {

namespace fs = std::filesystem;

using test::BuilderTest;

TEST_F(BuilderTest, TreeRoundTripsThroughTheExtractor) {
  fs::path src = root_ / "src";
  Write(src / "a.txt", "alpha");
  Write(src / "empty", "");
  Write(src / "sub" /
            "\xC3\x9C"
            "n\xC3\xAF.txt",
        std::string(300000, 'u'));
  fs::create_directories(src / "sub" / "hollow");
  // Taking away every write bit lets the check below see the read-only state survive extraction;
  // the fixture's TearDown adds owner rights back so the folder can be removed.
  fs::permissions(src / "a.txt",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // For utimensat, the first entry is the access time and the second the modification time,
  // 1100000000 s plus 987654300 ns; only the second is checked.
  struct timespec times[2] = {{1000000000, 250000000}, {1100000000, 987654300}};
  ASSERT_EQ(utimensat(AT_FDCWD, (src / "a.txt").c_str(), times, 0), 0);

  // One run uses the defaults and the other uses Packed names with extended time stored, so both
  // branches of the time check below are reached.
  for (BuildOptions options : {BuildOptions{}, BuildOptions{NameForm::Packed, true, false, 0}}) {
    // The trailing "/." stores entries relative to src's contents, so a.txt comes out at out/a.txt
    // rather than out/src/a.txt.
    std::string archive = Build({src.string() + "/."}, options, {});
    // Putting storeExtTime in the folder name sends the two runs to different folders.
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
    // The mask 0222 covers the write bits of owner, group and others, and all three must still be
    // clear.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // An even second survives the DOS time of an entry without extended time.
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
    if (options.storeExtTime) {
      EXPECT_EQ(st.st_mtim.tv_nsec, 987654300);
    } else {
      // Without extended time, the stored time has no fraction of a second, so the nanoseconds
      // come back as zero.
      EXPECT_EQ(st.st_mtim.tv_nsec, 0);
    }
  }
}

TEST_F(BuilderTest, InstallerKeepsTheModuleInFront) {
  Write(root_ / "module.bin", std::string(5000, 'M'));
  Write(root_ / "src" / "f.txt", "file");
  // Without "/.", the folder name src is kept in the entry, and the file comes out as x/src/f.txt.
  std::string archive =
      Build({(root_ / "src").string()}, BuildOptions{}, (root_ / "module.bin").string());
  std::ifstream in(archive, std::ios::binary);
  // 5000 module bytes plus the 4-byte marker; the read takes 3 bytes more than are checked.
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
  // A nonzero result means a header was read, and the first one must be the file's.
  ASSERT_NE(reader.FetchHeader(), 0u);
  ASSERT_EQ(reader.currentType, BlockType::File);
  EXPECT_TRUE(reader.fileEntry.Has(EntryFlag::LargeSizes));
  EXPECT_EQ(reader.fileEntry.unpackedSize, 5);
  EXPECT_EQ(reader.fileEntry.dataCrc, Crc32Of("12345", 5));
  // Scanning a single file keeps only its own name, with no folder part.
  EXPECT_STREQ(reader.fileEntry.name, "f.bin");
}

TEST_F(BuilderTest, MissingPathIsRefused) {
  std::vector<TreeItem> items;
  ScanReport report;
  // A path that does not exist makes the scan return false.
  EXPECT_FALSE(ScanTree({(root_ / "nope").string()}, items, report));
}

}  // namespace
}  // namespace zeq
