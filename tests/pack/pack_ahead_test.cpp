// Files packed on worker threads ahead of the writer: the archive must be
// the same to the byte as one packed in turn, and a file that cannot be read
// must be reported as it is without workers, at its place in the order.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pack/builder_fixture.h"
#include "zeqpack/lib/archive/pack_ahead.h"

namespace zeq {
namespace {

namespace fs = std::filesystem;

using test::BuilderTest;

class PackAheadTest : public BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    WriteTree();
  }
  void WriteTree() {
    // Text, binary, sizes around the smallest packable one, an empty file,
    // folders between: items that workers pack and items they leave alone.
    const fs::path src = root_ / "src";
    for (int i = 0; i < 12; ++i) {
      Write(src / ("docs/part" + std::to_string(i) + ".txt"), test::TextLike(3000 + 9000 * i, i));
    }
    Write(src / "bin/noise.bin", test::RandomBytes(70000, 7));
    Write(src / "bin/tiny", std::string(EntryEncoder::kMinPackable - 1, 'a'));
    Write(src / "bin/small", std::string(EntryEncoder::kMinPackable, 'b'));
    Write(src / "empty", "");
    fs::create_directories(src / "nothing/here");
    Write(src / "z/last.txt", test::TextLike(50000, 99));
  }

  struct Built {
    bool ok = true;
    std::string error;
    std::vector<std::string> added;  // archive names, in order
    std::string bytes;
  };
  // Builds root_/src; `spoil` runs after the scan and before the build.
  Built BuildTree(const BuildOptions& options, const std::function<void()>& spoil = {}) {
    std::vector<TreeItem> items;
    ScanReport report;
    EXPECT_TRUE(ScanTree({(root_ / "src" / ".").string()}, items, report));
    if (spoil) spoil();
    const std::string path = (root_ / "out.zeq").string();
    Built built;
    {
      ArchiveBuilder b(options);
      EXPECT_TRUE(b.Begin(path));
      b.PlanItems(items);
      for (const TreeItem& item : items) {
        if (!b.Add(item)) {
          built.ok = false;
          built.error = b.LastError();
          break;
        }
        built.added.push_back(item.archiveName);
      }
      if (built.ok) {
        EXPECT_TRUE(b.Finish());
      }
    }
    if (built.ok) built.bytes = Read(path);
    return built;
  }
  static BuildOptions Options(int level, unsigned threads) {
    BuildOptions o;
    o.level = level;
    o.threads = threads;
    o.storeExtTime = false;  // reading the files moves their access times
    o.coding.ppm.memoryMb = 8;
    o.coding.bestText.memoryMb = 8;
    o.coding.bestBinary.memoryMb = 8;
    return o;
  }
};

TEST_F(PackAheadTest, WorkersWriteTheSameArchiveAsOneThread) {
  for (int level : {1, 3, 4, 5}) {
    SCOPED_TRACE(level);
    Built alone = BuildTree(Options(level, 1));
    ASSERT_TRUE(alone.ok) << alone.error;
    for (unsigned threads : {2u, 5u}) {
      Built side = BuildTree(Options(level, threads));
      ASSERT_TRUE(side.ok) << side.error;
      EXPECT_TRUE(side.bytes == alone.bytes) << threads << " threads";
    }
  }
  // And what they write extracts to the tree.
  RoundTripTree(Options(3, 4), "check.zeq", "out");
}

TEST_F(PackAheadTest, UnreadableFileIsReportedInItsPlace) {
  const fs::path gone = root_ / "src/docs/part5.txt";
  const fs::path shrunk = root_ / "src/docs/part8.txt";
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::string error;
    std::string stopsAfter;
  } cases[] = {
      {"removed", [&] { fs::remove(gone); },
       "cannot open " + gone.string() + ": No such file or directory", "docs\\part4.txt"},
      {"shorter", [&] { fs::resize_file(shrunk, 10); },
       "cannot read " + shrunk.string() + ": it became shorter (75000 bytes when it was listed)",
       "docs\\part7.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (unsigned threads : {1u, 3u}) {
      WriteTree();
      Built b = BuildTree(Options(3, threads), c.spoil);
      EXPECT_FALSE(b.ok);
      EXPECT_EQ(b.error, c.error);
      ASSERT_FALSE(b.added.empty());
      EXPECT_EQ(b.added.back(), c.stopsAfter);
    }
  }
}

// With room for one file at a time the workers still get through every item,
// and each comes out as packing it in turn gives.
TEST_F(PackAheadTest, NarrowReadAheadStillPacksEveryItem) {
  std::vector<TreeItem> items;
  ScanReport report;
  ASSERT_TRUE(ScanTree({(root_ / "src" / ".").string()}, items, report));
  std::vector<size_t> order;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].isFolder && items[i].size != 0) order.push_back(i);
  }
  EntryEncoder alone(3, false);
  PackAhead ahead(items, order, 3, {}, 3, 1);
  for (size_t i : order) {
    PackedItem expected, got;
    PackItem(items[i], alone, expected);
    ahead.Take(i, got);
    ASSERT_TRUE(got.read) << items[i].archiveName;
    EXPECT_EQ(got.crc, expected.crc);
    EXPECT_EQ(got.packed.method, expected.packed.method);
    EXPECT_TRUE(got.packed.packed == expected.packed.packed) << items[i].archiveName;
  }
}

}  // namespace
}  // namespace zeq
