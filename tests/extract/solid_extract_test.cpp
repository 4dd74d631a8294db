// Solid archives: entries that are not written (not selected, in the way of
// a folder, refused at the replace question) are still decoded, so that the
// entries after them extract correctly.
#include "extract/extract_fixture.h"
#include "pack/packed_entries.h"
#include "pack/sample_data.h"

namespace zeq::test {
namespace {

using Lines = std::vector<std::string>;

class SolidExtractTest : public ExtractTest, public ::testing::WithParamInterface<int> {
 protected:
  // Each file reuses the ones before it, so a file decodes right only when
  // everything before it in the stream was decoded.
  void SetUp() override {
    ExtractTest::SetUp();
    std::string a = TextLike(120000, 21);
    std::string b = a.substr(500, 60000) + RandomBytes(3000, 22) + TextLike(40000, 23);
    std::string c = b + a.substr(7, 30000);
    files_ = {{"a.txt", a}, {"empty.txt", ""}, {"b.txt", b}, {"c.txt", c}, {"d.txt", "d"}};
    std::vector<EntrySpec> entries = PackFiles(files_, GetParam(), true);
    // The chain is what is tested: every compressed entry after the first
    // continues the stream.
    ASSERT_FALSE(entries[0].flags & EntryFlag::SolidEntry);
    ASSERT_TRUE(entries[3].flags & EntryFlag::SolidEntry);
    SaveEntries(entries, MainFlag::SolidArchive);
  }
  void ExpectFile(const std::string& name) {
    for (const PlainFile& f : files_) {
      if (f.name == name) {
        EXPECT_TRUE(Read(name) == f.content) << name << " differs";
      }
    }
  }
  std::vector<PlainFile> files_;
};

TEST_P(SolidExtractTest, AllEntriesExtract) {
  EXPECT_EQ(Run(), 0);
  for (const PlainFile& f : files_) ExpectFile(f.name);
  EXPECT_TRUE(ui.ErrorLines().empty());
}

TEST_P(SolidExtractTest, TestCommandWritesNothing) {
  EXPECT_EQ(Run('T'), 0);
  EXPECT_TRUE(fs::is_empty(dest_));
}

TEST_P(SolidExtractTest, UnselectedEntriesAreDecodedWithoutBeingWritten) {
  EXPECT_EQ(Run('X', kOverwriteAsk, {"c.txt", "d.txt"}), 0);
  ExpectFile("c.txt");
  ExpectFile("d.txt");
  EXPECT_FALSE(fs::exists("a.txt"));
  EXPECT_FALSE(fs::exists("b.txt"));
  EXPECT_EQ(InfoLines(), (Lines{"Skipping a.txt", "Skipping empty.txt", "Skipping b.txt",
                                "Extracting c.txt", "Extracting d.txt"}));
}

TEST_P(SolidExtractTest, FolderInTheWayOfAnEntry) {
  fs::create_directories("b.txt/inside");
  EXPECT_EQ(Run('X', kOverwriteAll), static_cast<int>(ExitCode::CreateFailed));
  EXPECT_TRUE(fs::is_directory("b.txt/inside"));
  ExpectFile("a.txt");
  ExpectFile("c.txt");
  ExpectFile("d.txt");
  EXPECT_EQ(ui.ErrorLines(), Lines{"Cannot create b.txt"});
}

TEST_P(SolidExtractTest, RefusedReplacementKeepsTheOldFile) {
  Write("b.txt", "keep me");
  ScriptedReplace prompt;
  prompt.answers = {kReplaceNo};
  SetReplacePrompt(&prompt);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Read("b.txt"), "keep me");
  ExpectFile("a.txt");
  ExpectFile("c.txt");
  ExpectFile("d.txt");
  EXPECT_EQ(prompt.asked, Lines{"b.txt"});
}

INSTANTIATE_TEST_SUITE_P(Levels, SolidExtractTest, ::testing::Values(1, 3, 5),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// Without the solid flag nothing carries over: an unselected compressed entry
// is skipped, not decoded, and the next one starts afresh.
TEST_F(ExtractTest, UnselectedCompressedEntryOutsideASolidArchive) {
  std::vector<PlainFile> files = {{"a.txt", TextLike(50000, 31)}, {"b.txt", TextLike(50000, 32)}};
  SaveEntries(PackFiles(files, 3, false));
  EXPECT_EQ(Run('X', kOverwriteAsk, {"b.txt"}), 0);
  EXPECT_FALSE(fs::exists("a.txt"));
  EXPECT_TRUE(Read("b.txt") == files[1].content);
  EXPECT_EQ(InfoLines(), Lines{"Extracting b.txt"});
}

}  // namespace
}  // namespace zeq::test
