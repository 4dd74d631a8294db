// Compressed and solid archives made by the builder, read back by the
// archive reader and extracted by the extraction job.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "archive/archive_reader.h"
#include "crypto/crc32.h"
#include "pack/builder_fixture.h"

namespace zeq {
namespace {

namespace fs = std::filesystem;
using test::BuilderTest;

struct HeaderSummary {
  bool solidArchive = false;
  struct Entry {
    uint8_t method;
    uint8_t needVersion;
    bool solidEntry;
    bool folder;
    int64_t packedSize;
    int64_t unpackedSize;
  };
  std::map<std::string, Entry> entries;
};

HeaderSummary ReadHeaders(const std::string& archive) {
  HeaderSummary s;
  ArchiveReader reader;
  EXPECT_TRUE(reader.OpenArchive(archive.c_str(), nullptr));
  s.solidArchive = reader.solid;
  while (reader.FetchHeader() != 0 && reader.currentType != BlockType::End) {
    if (reader.currentType == BlockType::File) {
      const FileEntry& e = reader.fileEntry;
      s.entries[e.name] = {e.method,     e.needVersion, e.Has(EntryFlag::SolidEntry),
                           e.IsFolder(), e.packedSize,  e.unpackedSize};
    }
    reader.SkipToNextBlock();
  }
  return s;
}

class CompressedTreeTest : public BuilderTest,
                           public ::testing::WithParamInterface<std::tuple<int, bool>> {
 protected:
  // Awkward sizes around the encoder's limits, plus one file past the window.
  void MakeTree(bool withBigFile) {
    fs::path src = root_ / "src";
    Write(src / "empty", "");
    Write(src / "one", "x");
    Write(src / "short.txt", "tiny but not empty");
    Write(src / "text.txt", test::TextLike(200000, 1));
    Write(src / "dup" / "text.txt", test::TextLike(200000, 1));
    Write(src / "noise.bin", test::RandomBytes(70000, 2));
    Write(src / "zeros", std::string(300000, '\0'));
    if (withBigFile) Write(src / "big" / "wrap.bin", test::BeyondWindow());
    fs::create_directories(src / "hollow");
  }
  void ExpectSameTree(const fs::path& out) {
    for (auto it = fs::recursive_directory_iterator(root_ / "src");
         it != fs::recursive_directory_iterator(); ++it) {
      fs::path rel = fs::relative(it->path(), root_ / "src");
      if (it->is_directory()) {
        EXPECT_TRUE(fs::is_directory(out / rel)) << rel;
      } else {
        ASSERT_TRUE(fs::exists(out / rel)) << rel;
        EXPECT_TRUE(Read(it->path()) == Read(out / rel)) << rel << " differs";
      }
    }
  }
};

TEST_P(CompressedTreeTest, ExtractsBitForBitAndTestsClean) {
  auto [level, solid] = GetParam();
  // Encoding the file past the window at every level would be slow; the
  // fastest, default and best levels cover it.
  bool big = level == 1 || level == 3 || level == 5;
  MakeTree(big);
  BuildOptions options;
  options.level = level;
  options.solid = solid;
  std::string archive = Build({(root_ / "src").string() + "/."}, options);

  EXPECT_EQ(Extract(archive, root_ / "out"), 0) << testing::PrintToString(ui.ErrorLines());
  ExpectSameTree(root_ / "out");
  EXPECT_EQ(Extract(archive, root_ / "test", 'T'), 0);
  EXPECT_TRUE(fs::is_empty(root_ / "test"));

  HeaderSummary h = ReadHeaders(archive);
  EXPECT_EQ(h.solidArchive, solid && level > 0);
  const uint8_t method = static_cast<uint8_t>(0x30 + level);
  auto& text = h.entries["text.txt"];
  EXPECT_EQ(text.method, method);
  EXPECT_EQ(text.needVersion, level == 0 ? 20 : 29);
  if (level > 0) {
    EXPECT_LT(h.entries["zeros"].packedSize * 100, h.entries["zeros"].unpackedSize);
  }
  // Empty files are stored at every level; they leave the stream alone.
  EXPECT_EQ(h.entries["empty"].method, 0x30);
  EXPECT_FALSE(h.entries["empty"].solidEntry);
  if (solid && level > 0) {
    // One stream: nothing is taken out of it, and only the first compressed
    // entry starts it afresh.
    int starts = 0;
    for (const auto& [name, e] : h.entries) {
      if (name == "empty" || e.folder) continue;
      EXPECT_EQ(e.method, method) << name;
      starts += e.solidEntry ? 0 : 1;
    }
    EXPECT_EQ(starts, 1);
    // The second copy of the text is found in the window of the first.
    auto [small, large] = std::minmax(h.entries["dup\\text.txt"].packedSize, text.packedSize);
    EXPECT_LT(small * 20, large);
  } else {
    for (const auto& [name, e] : h.entries) EXPECT_FALSE(e.solidEntry) << name;
    // Outside a solid stream, what does not shrink is stored.
    EXPECT_EQ(h.entries["noise.bin"].method, 0x30);
    EXPECT_EQ(h.entries["noise.bin"].packedSize, 70000);
    EXPECT_EQ(h.entries["one"].method, 0x30);
    EXPECT_EQ(h.entries["short.txt"].method, 0x30);
  }
  if (big && level > 0) {
    auto& wrap = h.entries["big\\wrap.bin"];
    EXPECT_EQ(wrap.method, method);
    // The repeated megabyte is found almost a window back.
    EXPECT_LT(wrap.packedSize, wrap.unpackedSize - (1 << 20) - (1 << 19));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, CompressedTreeTest,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Bool()),
                         [](const auto& info) {
                           return "Level" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "Solid" : "");
                         });

// The same file added twice to a solid archive: the second entry is a few
// bytes, and both decode (the second only through the first's window).
TEST_F(BuilderTest, SolidArchiveOfOneRepeatedFile) {
  std::string text = test::TextLike(500000, 7);
  Write(root_ / "src" / "a", text);
  Write(root_ / "src" / "b", text);
  BuildOptions options;
  options.solid = true;
  std::string archive = Build({(root_ / "src").string() + "/."}, options);
  HeaderSummary h = ReadHeaders(archive);
  EXPECT_LT(h.entries["b"].packedSize, 1000);
  EXPECT_EQ(Extract(archive, root_ / "out"), 0);
  EXPECT_TRUE(Read(root_ / "out" / "b") == text);
}

// Files above the packing limit are stored, also between the entries of a
// solid stream, which goes on around them.
TEST_F(BuilderTest, FilesAboveThePackingLimitAreStoredInsideTheSolidStream) {
  std::string text = test::TextLike(30000, 8);
  Write(root_ / "src" / "1.txt", text.substr(0, 20000));
  Write(root_ / "src" / "2.txt", text);
  Write(root_ / "src" / "3.txt", text.substr(10000));
  BuildOptions options;
  options.solid = true;
  options.maxPackedFile = 25000;
  std::string archive = Build({(root_ / "src").string() + "/."}, options);
  HeaderSummary h = ReadHeaders(archive);
  EXPECT_EQ(h.entries["1.txt"].method, 0x33);
  EXPECT_EQ(h.entries["2.txt"].method, 0x30);
  EXPECT_EQ(h.entries["2.txt"].packedSize, 30000);
  EXPECT_EQ(h.entries["3.txt"].method, 0x33);
  EXPECT_TRUE(h.entries["3.txt"].solidEntry);
  // The third file is found in the first one's window.
  EXPECT_LT(h.entries["3.txt"].packedSize, 5000);
  EXPECT_EQ(Extract(archive, root_ / "out"), 0);
  EXPECT_TRUE(Read(root_ / "out" / "2.txt") == text);
  EXPECT_TRUE(Read(root_ / "out" / "3.txt") == text.substr(10000));
}

// A module in front changes nothing for a compressed solid archive.
TEST_F(BuilderTest, CompressedInstallerExtracts) {
  Write(root_ / "module.bin", test::RandomBytes(70000, 3));
  Write(root_ / "src" / "doc.txt", test::TextLike(100000, 4));
  BuildOptions options;
  options.level = 5;
  options.solid = true;
  std::string archive = Build({(root_ / "src").string()}, options, (root_ / "module.bin").string());
  EXPECT_EQ(Extract(archive, root_ / "x"), 0);
  EXPECT_TRUE(Read(root_ / "x" / "src" / "doc.txt") == Read(root_ / "src" / "doc.txt"));
}

}  // namespace
}  // namespace zeq
