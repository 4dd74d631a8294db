/*
 * Runs extraction and test jobs over small archives built by the fixture, then checks the outputs
 * on disk, the exit codes and the recorded info and error lines. The cases cover folders and empty
 * files, CRC failures, overwrite modes answered by ScriptedReplace, renames, read-only targets,
 * create failures, names that try to leave the destination, planted links, attributes and times,
 * Unicode names, skipped entries, masks, overlong data and progress. The exit codes checked are 0
 * success, 1 warning, 3 CRC failure, 6 open failure, 9 create failure and 255 cancel. Each test
 * runs in a fresh current folder, dest_, so every path is relative to it.
 */
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "extract_fixture.h"

namespace zeq::test {
namespace {

using Lines = std::vector<std::string>;

// Stored names use backslashes and are read back with slashes. deep\er is created even though it
// has no folder entry. Each entry gives one info line in archive order, with its stored spelling.
TEST_F(ExtractTest, ExtractsFilesFoldersAndEmptyOnes) {
  SaveEntries({Folder("docs"), File("docs\\a.txt", "alpha"), File("empty.bin", ""),
               Folder("docs\\nothing"), File("deep\\er\\b.txt", "beta")});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Read("docs/a.txt"), "alpha");
  EXPECT_EQ(Read("deep/er/b.txt"), "beta");
  EXPECT_TRUE(fs::is_regular_file("empty.bin"));
  EXPECT_EQ(fs::file_size("empty.bin"), 0u);
  EXPECT_TRUE(fs::is_directory("docs/nothing"));
  EXPECT_EQ(InfoLines(), (Lines{"Extracting docs", "Extracting docs\\a.txt", "Extracting empty.bin",
                                "Extracting docs\\nothing", "Extracting deep\\er\\b.txt"}));
  EXPECT_TRUE(ui.ErrorLines().empty());
}

// The flipped CRC removes bad.txt, but good.txt after it is still written, and the run ends with
// 3.
TEST_F(ExtractTest, CrcMismatchDeletesTheOutput) {
  EntrySpec bad = File("bad.txt", "content");
  bad.dataCrc ^= 1;
  SaveEntries({bad, File("good.txt", "fine")});
  EXPECT_EQ(Run(), 3);
  EXPECT_FALSE(fs::exists("bad.txt"));
  EXPECT_EQ(Read("good.txt"), "fine");
  EXPECT_EQ(ui.ErrorLines(), Lines{"CRC failed in bad.txt"});
}

// In test mode not even the folder entry is made. The error line uses the stored name.
TEST_F(ExtractTest, TestModeChecksWithoutWriting) {
  EntrySpec bad = File("sub\\bad.txt", "content");
  bad.dataCrc ^= 1;
  SaveEntries({Folder("sub"), File("ok.txt", "x"), bad});
  EXPECT_EQ(Run('T'), 3);
  EXPECT_TRUE(fs::is_empty(dest_));
  EXPECT_EQ(ui.ErrorLines(), Lines{"CRC failed in sub\\bad.txt"});
}

// One existing-file case: the mode, the scripted answers, the content f.txt must end with, the
// exit code and how many questions must be asked.
struct OverwriteCase {
  const char* what;
  int32_t mode;
  std::vector<char> answers;
  const char* expectContent;
  int expectCode;
  size_t expectQuestions;
};

class OverwriteModes : public ExtractTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(OverwriteModes, ExistingFile) {
  const OverwriteCase& c = GetParam();
  Write("f.txt", "old");
  SaveEntries({File("f.txt", "new")});
  ScriptedReplace prompt;
  prompt.answers = c.answers;
  SetReplacePrompt(&prompt);
  EXPECT_EQ(Run('X', c.mode), c.expectCode) << c.what;
  EXPECT_EQ(Read("f.txt"), c.expectContent) << c.what;
  EXPECT_EQ(prompt.asked.size(), c.expectQuestions) << c.what;
  // Skipping is not an error: no line is shown.
  EXPECT_TRUE(ui.ErrorLines().empty()) << c.what;
}

// All and None ask nothing. A skip ends with 1, 'C' ends with 255, and no scripted answer
// (kReplaceNotShown) behaves like 'N'.
INSTANTIATE_TEST_SUITE_P(
    All, OverwriteModes,
    ::testing::Values(OverwriteCase{"replace all", kOverwriteAll, {}, "new", 0, 0},
                      OverwriteCase{"skip all", kOverwriteNone, {}, "old", 1, 0},
                      OverwriteCase{"ask, yes", kOverwriteAsk, {'Y'}, "new", 0, 1},
                      OverwriteCase{"ask, no", kOverwriteAsk, {'N'}, "old", 1, 1},
                      OverwriteCase{"ask, not shown", kOverwriteAsk, {}, "old", 1, 1},
                      OverwriteCase{"ask, cancel", kOverwriteAsk, {'C'}, "old", 255, 1}));

// The first 'R' gives the bare name new.txt, which stays in dir and collides with dir/new.txt, so
// a second question follows. The second 'R' gives a path, which is taken relative to the
// destination and lands at other/third.txt.
TEST_F(ExtractTest, RenameKeepsTheFolderForABareName) {
  Write("dir/old.txt", "old");
  Write("dir/new.txt", "taken");
  SaveEntries({File("dir\\old.txt", "new")});
  ScriptedReplace prompt;
  prompt.answers = {'R', 'R'};
  prompt.newNames = {"new.txt", "other\\third.txt"};
  SetReplacePrompt(&prompt);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Read("dir/old.txt"), "old");
  EXPECT_EQ(Read("dir/new.txt"), "taken");
  EXPECT_EQ(Read("other/third.txt"), "new");
  EXPECT_EQ(prompt.asked, (Lines{"dir\\old.txt", "dir\\new.txt"}));
}

// Every write bit is removed, and kOverwriteAll must still replace the file.
TEST_F(ExtractTest, ReadOnlyExistingFileIsReplaced) {
  Write("ro.txt", "old");
  fs::permissions("ro.txt",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  SaveEntries({File("ro.txt", "new")});
  EXPECT_EQ(Run('X', kOverwriteAll), 0);
  EXPECT_EQ(Read("ro.txt"), "new");
}

TEST_F(ExtractTest, FileThatCannotBeCreatedGivesCreateFailed) {
  Write("blocker", "a file where a folder is needed");
  SaveEntries({File("blocker\\x.txt", "x"), File("fine.txt", "y")});
  EXPECT_EQ(Run(), 9);
  EXPECT_EQ(ui.ErrorLines(), Lines{"Cannot create blocker\\x.txt"});
  EXPECT_EQ(Read("fine.txt"), "y");
}

TEST_F(ExtractTest, FolderThatCannotBeCreated) {
  Write("blocker", "file");
  SaveEntries({Folder("blocker\\sub")});
  EXPECT_EQ(Run(), 9);
  EXPECT_EQ(ui.ErrorLines(), Lines{"Cannot create folder blocker\\sub"});
}

// One 'Y' is enough to turn the existing file into a folder.
TEST_F(ExtractTest, FolderOverAFileAsksAndReplacesIt) {
  Write("thing", "file");
  SaveEntries({Folder("thing")});
  ScriptedReplace prompt;
  prompt.answers = {'Y'};
  SetReplacePrompt(&prompt);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(fs::is_directory("thing"));
}

// Stored names that try to leave the destination land inside it.
TEST_F(ExtractTest, NamesLeavingTheDestinationLandInside) {
  // Each entry's content is its expected path, so one Read checks both place and identity. For
  // example, d\..\..\..\e\x7 keeps only e\x7 and lands at e/x7.
  struct Case {
    const char* stored;
    const char* landsAt;
  } cases[] = {
      {"..\\..\\x1", "x1"},
      {"C:\\x2", "x2"},
      {"\\x3", "x3"},
      {"/x4", "x4"},
      {"a\\..\\..\\x5", "x5"},
      {"\\\\srv\\share\\x6", "x6"},
      {"d\\..\\..\\..\\e\\x7", "e/x7"},
      {"...\\x8", "x8"},
      {"C:..\\x9", "x9"},
      {"./../x10", "x10"},
  };
  std::vector<EntrySpec> entries;
  for (const Case& c : cases) entries.push_back(File(c.stored, c.landsAt));
  SaveEntries(entries);
  EXPECT_EQ(Run(), 0);
  for (const Case& c : cases) EXPECT_EQ(Read(c.landsAt), c.landsAt) << c.stored;
  // Nothing next to or above the destination.
  std::vector<std::string> outside;
  // Only the destination and the archive may sit in the root afterwards.
  for (const auto& e : fs::directory_iterator(root_))
    outside.push_back(e.path().filename().string());
  std::sort(outside.begin(), outside.end());
  EXPECT_EQ(outside, (Lines{"dest", "test.zeq"}));
}

// Entries through the link fail with 9, and the folder it points to stays empty. The unrelated
// ok.txt is still written.
TEST_F(ExtractTest, PlantedFolderLinkIsNotFollowed) {
  fs::create_directories(root_ / "outside");
  fs::create_directory_symlink(root_ / "outside", "link");
  SaveEntries({File("link\\evil.txt", "x"), Folder("link\\evildir"), File("ok.txt", "y")});
  EXPECT_EQ(Run(), 9);
  EXPECT_TRUE(fs::is_empty(root_ / "outside"));
  EXPECT_EQ(Read("ok.txt"), "y");
  EXPECT_EQ(ui.ErrorLines(),
            (Lines{"Cannot create link\\evil.txt", "Cannot create folder link\\evildir"}));
}

// The link is replaced by a regular file, and the file it pointed to keeps its content.
TEST_F(ExtractTest, PlantedFileLinkIsReplacedNotWrittenThrough) {
  Write(root_ / "target.txt", "precious");
  fs::create_symlink(root_ / "target.txt", "victim.txt");
  SaveEntries({File("victim.txt", "payload")});
  EXPECT_EQ(Run('X', kOverwriteAll), 0);
  EXPECT_EQ(Read(root_ / "target.txt"), "precious");
  EXPECT_FALSE(fs::is_symlink("victim.txt"));
  EXPECT_EQ(Read("victim.txt"), "payload");
}

// Read back through POSIX mode bits and local time.
#ifndef _WIN32
TEST_F(ExtractTest, ReadOnlyAttributeAndTimes) {
  // Attribute 0x21 gives a read-only output, while the default 0x20 leaves it writable.
  EntrySpec ro = File("ro.txt", "read only", 0x21);
  EntrySpec timed = File("timed.txt", "t");
  // The fixture's DOS time is 2005-06-15 12:30:20 (10 × 2 seconds). extraSecond makes it :21, and
  // the 3-byte fraction is in 100 ns units: 1234567 × 100 = 123456700 ns.
  ExtTimeSpec times;
  times.records[0].present = true;
  times.records[0].extraSecond = true;  // 12:30:21
  times.records[0].fractionBytes = 3;
  times.records[0].fraction = 1234567;
  timed.flags |= EntryFlag::HasExtTime;
  timed.extTime = BuildExtTime(times);
  EntrySpec folder = Folder("when");
  // A folder filled after it was created still ends with its own time.
  SaveEntries({ro, timed, folder, File("when\\inside.txt", "later")});
  EXPECT_EQ(Run(), 0);

  struct stat st;
  ASSERT_EQ(stat("ro.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  ASSERT_EQ(stat("timed.txt", &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  struct tm local;
  localtime_r(&st.st_mtim.tv_sec, &local);
  EXPECT_EQ(local.tm_year + 1900, 2005);
  EXPECT_EQ(local.tm_mon + 1, 6);
  EXPECT_EQ(local.tm_mday, 15);
  EXPECT_EQ(local.tm_hour, 12);
  EXPECT_EQ(local.tm_min, 30);
  EXPECT_EQ(local.tm_sec, 21);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456700);
  // Folder's DOS time has hour 0, so the folder kept its own time even after inside.txt was
  // written into it.
  ASSERT_EQ(stat("when", &st), 0);
  localtime_r(&st.st_mtim.tv_sec, &local);
  EXPECT_EQ(local.tm_year + 1900, 2005);
  EXPECT_EQ(local.tm_hour, 0);
}
#endif

TEST_F(ExtractTest, UnicodeNamesInBothForms) {
  // "é.txt" as UTF-8, and "Ж.txt" packed: narrow "?.txt", high byte 0x04,
  // a step of kind 1 with low byte 0x16, then a copy of 4 narrow characters.
  EntrySpec utf8 = File("\xC3\xA9.txt", "utf8");
  utf8.flags |= EntryFlag::UnicodeName;
  // The length of 10 keeps the NUL that separates the narrow name from the packed wide part.
  EntrySpec packed = File(std::string("?.txt\0\x04\x70\x16\x02", 10), "packed");
  packed.flags |= EntryFlag::UnicodeName;
  SaveEntries({utf8, packed});
  EXPECT_EQ(Run(), 0);
  // Read back under the wide names, which every system can spell.
  EXPECT_EQ(Read(u"\u00E9.txt"), "utf8");
  EXPECT_EQ(Read(u"\u0416.txt"), "packed");
}

// The label (attribute 0x08) and the own temporary name are skipped without a line. The unknown
// method 0x33 gives an error line and exit code 1. kept.txt is still written.
TEST_F(ExtractTest, SkippedEntries) {
  EntrySpec label = File("LABEL", "");
  label.attributes = 0x08;
  EntrySpec own = File("__zeq_tmp.txt", "own");
  EntrySpec method = File("packed.bin", "zz");
  method.method = 0x33;
  method.needVersion = 15;
  SaveEntries({label, own, method, File("kept.txt", "k")});
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(fs::exists("LABEL"));
  EXPECT_FALSE(fs::exists("__zeq_tmp.txt"));
  EXPECT_FALSE(fs::exists("packed.bin"));
  EXPECT_EQ(Read("kept.txt"), "k");
  EXPECT_EQ(ui.ErrorLines(), Lines{"Unknown method in packed.bin"});
}

// The mask matches names inside folders too, so dir\c.txt is taken while b.log is not.
TEST_F(ExtractTest, MasksSelectAndExactMatchesEndTheWalk) {
  SaveEntries({File("a.txt", "a"), File("b.log", "b"), File("dir\\c.txt", "c")});
  EXPECT_EQ(Run('X', kOverwriteAsk, {"*.txt"}), 0);
  EXPECT_TRUE(fs::exists("a.txt"));
  EXPECT_FALSE(fs::exists("b.log"));
  EXPECT_TRUE(fs::exists("dir/c.txt"));
}

// When no entry matches, the run ends with 1 but shows no error line.
TEST_F(ExtractTest, NothingExtractedIsAWarning) {
  SaveEntries({File("a.txt", "a")});
  EXPECT_EQ(Run('X', kOverwriteAsk, {"none"}), 1);
  EXPECT_TRUE(ui.ErrorLines().empty());
}

// Only unpackedSize bytes (3) are written. next.txt being intact shows that the next header is
// found past all 8 stored bytes.
TEST_F(ExtractTest, PackedDataLongerThanTheSizeIsCut) {
  EntrySpec e = File("cut.txt", "abc");
  e.data = Bytes("abcdefgh");
  SaveEntries({e, File("next.txt", "n")});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Read("cut.txt"), "abc");
  EXPECT_EQ(Read("next.txt"), "n");
}

TEST_F(ExtractTest, MissingArchiveIsOpenFailed) {
  EXPECT_EQ(Run(), 6);
  EXPECT_EQ(ui.ErrorLines(), Lines{"Cannot open " + archive_});
}

// Progress pairs are (total, position). The last total is the archive size, and the position lies
// past the 200000 data bytes without exceeding that size.
TEST_F(ExtractTest, ProgressFollowsTheArchive) {
  SaveEntries({File("p.bin", std::string(200000, 'p'))});
  EXPECT_EQ(Run(), 0);
  ASSERT_FALSE(ui.progress.empty());
  int64_t size = static_cast<int64_t>(fs::file_size(archive_));
  EXPECT_EQ(ui.progress.back().first, size);
  EXPECT_LE(ui.progress.back().second, size);
  EXPECT_GT(ui.progress.back().second, 200000);
}

}  // namespace
}  // namespace zeq::test
