// The platform contract as both backends must keep it: run natively against
// the POSIX backend and under Wine against the Windows one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/charset.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/time.h"

namespace zeq::os {
namespace {

// A fresh folder under the system's temporary folder, removed afterwards
// (the contract has no folder removal: the standard library does that).
class PlatformTest : public ::testing::Test {
 protected:
  // Each test gets a folder of its own; CreateFolder must report Created, so a folder left behind
  // under the same name fails the test at once.
  void SetUp() override {
    // ctest runs each test in a process of its own, often in the same tick:
    // the test's name keeps parallel runs apart.
    const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = (std::filesystem::temp_directory_path() /
            ("zeq-platform-" + std::string(test) + "-" + std::to_string(TickCount())))
               .string();
    ASSERT_EQ(CreateFolder(dir_.c_str(), nullptr), FolderResult::Created) << dir_;
  }
  // Write permission is added back to every entry first, because a test may leave files read-only;
  // errors go into ec and are ignored, so a failed cleanup never fails a test.
  void TearDown() override {
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_, ec)) {
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(dir_, ec);
  }

  // Joins with a forward slash; backslash-separated paths are tested on their own in
  // FoldersAttributesAndRenames.
  std::string In(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(PlatformTest, FileReadWriteSeekAndTruncate) {
  std::string name = In("data.bin");
  // A handle opened with Create is also readable, as the reads below on the same handle show.
  FileHandle f = OpenFile(name.c_str(), nullptr, OpenMode::Create);
  ASSERT_NE(f, kNoFile);
  EXPECT_EQ(WriteFile(f, "0123456789", 10), 10);
  EXPECT_EQ(TellFile(f), 10);
  EXPECT_EQ(FileLength(f), 10);
  ASSERT_TRUE(SeekFile(f, 4));
  char buf[16] = {};
  // From position 4, six of the ten bytes are left; a second read at the end returns 0, not -1.
  EXPECT_EQ(ReadFile(f, buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "456789");
  EXPECT_EQ(ReadFile(f, buf, sizeof buf), 0);
  ASSERT_TRUE(SeekFile(f, 3));
  // TruncateFile cuts the file at the current position, here 3.
  ASSERT_TRUE(TruncateFile(f));
  EXPECT_EQ(FileLength(f), 3);
  // Past the end: writing there fills the gap with zeros.
  ASSERT_TRUE(SeekFile(f, 5));
  EXPECT_EQ(WriteFile(f, "x", 1), 1);
  // Writing one byte at 5 makes the length 6; bytes 3 and 4 read back as zero after the file is
  // reopened.
  EXPECT_EQ(FileLength(f), 6);
  EXPECT_FALSE(IsCharacterDeviceOrPipe(f));
  EXPECT_TRUE(CloseFile(f));

  f = OpenFile(name.c_str(), nullptr, OpenMode::Read);
  ASSERT_NE(f, kNoFile);
  EXPECT_EQ(ReadFile(f, buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf, 6), std::string("012\0\0x", 6));
  // WriteFile returns -1 on failure, here because the handle was opened with Read.
  EXPECT_EQ(WriteFile(f, "y", 1), -1) << "a file opened for reading took a write";
  EXPECT_TRUE(CloseFile(f));
}

TEST_F(PlatformTest, FilesReachPastFourGigabytes) {
  // Sparse where the file system allows: only the last bytes are written.
  const int64_t far = (int64_t{5} << 30) + 7;
  std::string name = In("large.bin");
  FileHandle f = OpenFile(name.c_str(), nullptr, OpenMode::Create);
  ASSERT_NE(f, kNoFile);
  ASSERT_TRUE(SeekFile(f, far));
  EXPECT_EQ(TellFile(f), far);
  ASSERT_EQ(WriteFile(f, "end", 3), 3);
  EXPECT_EQ(FileLength(f), far + 3);
  CloseFile(f);

  f = OpenFile(name.c_str(), nullptr, OpenMode::Read);
  ASSERT_NE(f, kNoFile) << "a file past 4 GiB cannot be opened";
  EXPECT_EQ(FileLength(f), far + 3);
  ASSERT_TRUE(SeekFile(f, far));
  char buf[4] = {};
  EXPECT_EQ(ReadFile(f, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "end");
  CloseFile(f);
  FindHandle h;
  FindEntry e;
  ASSERT_EQ(FindFirst(name.c_str(), nullptr, h, e), FindResult::Found);
  FindClose(h);
  // The search reports the full 64-bit size as well.
  EXPECT_EQ(e.size, static_cast<uint64_t>(far + 3));
  EXPECT_TRUE(RemoveFile(name.c_str(), nullptr));
}

TEST_F(PlatformTest, OpenModesOnExistingAndMissingFiles) {
  std::string name = In("once.txt");
  // Read and ReadWrite never create a missing file; CreateNew creates one, but fails once the file
  // exists.
  EXPECT_EQ(OpenFile(name.c_str(), nullptr, OpenMode::Read), kNoFile);
  EXPECT_EQ(OpenFile(name.c_str(), nullptr, OpenMode::ReadWrite), kNoFile);
  FileHandle f = OpenFile(name.c_str(), nullptr, OpenMode::CreateNew);
  ASSERT_NE(f, kNoFile);
  EXPECT_EQ(WriteFile(f, "abc", 3), 3);
  CloseFile(f);
  EXPECT_EQ(OpenFile(name.c_str(), nullptr, OpenMode::CreateNew), kNoFile);
  // Create truncates what is there.
  f = OpenFile(name.c_str(), nullptr, OpenMode::Create);
  ASSERT_NE(f, kNoFile);
  EXPECT_EQ(FileLength(f), 0);
  CloseFile(f);
  EXPECT_TRUE(RemoveFile(name.c_str(), nullptr));
  // A second removal fails, and a missing path has kNoAttributes.
  EXPECT_FALSE(RemoveFile(name.c_str(), nullptr));
  EXPECT_EQ(GetAttributes(name.c_str(), nullptr), kNoAttributes);
}

TEST_F(PlatformTest, WideNamesAreFoundInTheirWideForm) {
  // "Ж文é.txt": not every ANSI code page has these characters.
  const std::u16string leaf = u"\u0416\u6587\u00E9.txt";
  std::string narrowDir = dir_;
  std::u16string wide(narrowDir.begin(), narrowDir.end());
  wide += u"/" + leaf;
  // The narrow name is empty, so only the wide name is used and the name never passes through an
  // ANSI code page.
  FileHandle f = OpenFile("", wide.c_str(), OpenMode::CreateNew);
  ASSERT_NE(f, kNoFile);
  EXPECT_EQ(WriteFile(f, "w", 1), 1);
  CloseFile(f);

  std::u16string mask(narrowDir.begin(), narrowDir.end());
  mask += u"/*.txt";
  FindHandle h;
  FindEntry e;
  ASSERT_EQ(FindFirst("", mask.c_str(), h, e), FindResult::Found);
  FindClose(h);
  EXPECT_EQ(e.size, 1u);
  EXPECT_EQ(e.attributes & kAttrDirectory, 0u);
  // A backend reports a found name in either wide or narrow form; wideUsed tells which field holds
  // it.
  if (e.wideUsed) {
    EXPECT_EQ(std::u16string(e.wideName), leaf);
  } else {
    // POSIX reports the exact narrow (UTF-8) name.
    EXPECT_STREQ(e.name, "\xD0\x96\xE6\x96\x87\xC3\xA9.txt");
  }
  EXPECT_TRUE(RemoveFile("", wide.c_str()));
}

TEST_F(PlatformTest, FoldersAttributesAndRenames) {
  std::string sub = In("sub");
  EXPECT_EQ(CreateFolder(sub.c_str(), nullptr), FolderResult::Created);
  // An existing folder gives Failed, and a missing parent gives PathMissing, a result distinct
  // from Failed.
  EXPECT_EQ(CreateFolder(sub.c_str(), nullptr), FolderResult::Failed);
  EXPECT_EQ(CreateFolder(In("missing/deeper").c_str(), nullptr), FolderResult::PathMissing);
  EXPECT_NE(GetAttributes(sub.c_str(), nullptr) & kAttrDirectory, 0u);

  std::string file = In("sub/f.txt");
  FileHandle f = OpenFile(file.c_str(), nullptr, OpenMode::Create);
  ASSERT_NE(f, kNoFile);
  CloseFile(f);
  uint32_t attrs = GetAttributes(file.c_str(), nullptr);
  EXPECT_EQ(attrs & (kAttrDirectory | kAttrReadOnly), 0u);
  // SetAttributes sets the whole set it is given, so leaving kAttrReadOnly out of the second call
  // clears it.
  ASSERT_TRUE(SetAttributes(file.c_str(), nullptr, kAttrReadOnly | kAttrArchive));
  EXPECT_NE(GetAttributes(file.c_str(), nullptr) & kAttrReadOnly, 0u);
  ASSERT_TRUE(SetAttributes(file.c_str(), nullptr, kAttrArchive));
  EXPECT_EQ(GetAttributes(file.c_str(), nullptr) & kAttrReadOnly, 0u);

  // Backslashes separate too.
  std::string other = dir_ + "\\sub\\g.txt";
  // Backslashes appear only after dir_, so the same path uses both separators.
  EXPECT_TRUE(RenamePath(file.c_str(), nullptr, other.c_str(), nullptr));
  EXPECT_EQ(GetAttributes(file.c_str(), nullptr), kNoAttributes);
  EXPECT_NE(GetAttributes(In("sub/g.txt").c_str(), nullptr), kNoAttributes);
  f = OpenFile(file.c_str(), nullptr, OpenMode::Create);
  ASSERT_NE(f, kNoFile);
  CloseFile(f);
  // RenamePath must refuse to replace an existing target, unlike a plain POSIX rename.
  EXPECT_FALSE(RenamePath(other.c_str(), nullptr, file.c_str(), nullptr))
      << "a rename replaced an existing file";
  EXPECT_FALSE(PathCrossesLink("sub\\g.txt", nullptr));
}

TEST_F(PlatformTest, TimesSetOnHandleAndPathReadBackBySearch) {
  std::string name = In("t.bin");
  FileHandle f = OpenFile(name.c_str(), nullptr, OpenMode::Create);
  ASSERT_NE(f, kNoFile);
  // 2005-06-15 12:30:21.1234567 UTC, and a folder time of 2001-02-03.
  const uint64_t when = 127633122211234567ull, folderTime = 126256320000000000ull;
  // The file's time is set through its open handle and the folder's through its path; both are
  // read back by search.
  ASSERT_TRUE(SetFileTimes(f, nullptr, nullptr, &when));
  CloseFile(f);
  std::string sub = In("d");
  ASSERT_EQ(CreateFolder(sub.c_str(), nullptr), FolderResult::Created);
  ASSERT_TRUE(SetPathTimes(sub.c_str(), nullptr, nullptr, nullptr, &folderTime));

  FindHandle h;
  FindEntry e;
  ASSERT_EQ(FindFirst(name.c_str(), nullptr, h, e), FindResult::Found);
  FindClose(h);
  EXPECT_EQ(e.lastWriteTime, when);
  ASSERT_EQ(FindFirst(sub.c_str(), nullptr, h, e), FindResult::Found);
  FindClose(h);
  EXPECT_EQ(e.lastWriteTime, folderTime);

  // Before 1970 (negative seconds on POSIX), and past the end of 32-bit
  // seconds in 2038: 1960-01-01 and 2107-12-31 23:59:58.
  for (uint64_t edge : {uint64_t{113288544000000000}, uint64_t{159992927980000000}}) {
    // Each edge is set by path on the file and must read back exactly.
    ASSERT_TRUE(SetPathTimes(name.c_str(), nullptr, nullptr, nullptr, &edge));
    ASSERT_EQ(FindFirst(name.c_str(), nullptr, h, e), FindResult::Found);
    FindClose(h);
    EXPECT_EQ(e.lastWriteTime, edge);
  }
  EXPECT_EQ(FindFirst(In("nothing*").c_str(), nullptr, h, e), FindResult::NotFound);
  // A search that finds nothing leaves the handle at kNoFind, and the test does not close it.
  EXPECT_EQ(h, kNoFind);
}

TEST(PlatformCalendar, FileTimesAndCalendarForms) {
  CalendarTime c{};
  ASSERT_TRUE(FileTimeToCalendar(127633122211234567ull, c));
  EXPECT_EQ(c.year, 2005);
  EXPECT_EQ(c.month, 6);
  EXPECT_EQ(c.day, 15);
  EXPECT_EQ(c.dayOfWeek, 3);  // a Wednesday
  EXPECT_EQ(c.hour, 12);
  EXPECT_EQ(c.minute, 30);
  EXPECT_EQ(c.second, 21);
  uint64_t back = 0;
  ASSERT_TRUE(CalendarToFileTime(c, back));
  // The calendar form keeps milliseconds only; dividing by 10000 drops the sub-millisecond digits
  // 4567 before comparing.
  EXPECT_EQ(back / 10000, 127633122211234567ull / 10000);
  CalendarTime bad = c;
  bad.month = 2;
  bad.day = 30;
  // February 30 is refused rather than rolled over into March.
  EXPECT_FALSE(CalendarToFileTime(bad, back));
  // Local time and back is the same instant.
  uint64_t local = 0, utc = 0;
  ASSERT_TRUE(UtcToLocalFileTime(127633122211234567ull, local));
  ASSERT_TRUE(LocalToUtcFileTime(local, utc));
  // Converting to local time and back must give the exact value, whatever the zone.
  EXPECT_EQ(utc, 127633122211234567ull);
}

TEST(PlatformText, AsciiConvertsBothWaysAndShortOutputsFail) {
  char16_t wide[16];
  ASSERT_TRUE(AnsiToWide("setup.exe", wide, 16));
  EXPECT_EQ(std::u16string(wide), u"setup.exe");
  char narrow[16];
  ASSERT_TRUE(WideToAnsi(wide, narrow, sizeof narrow));
  EXPECT_STREQ(narrow, "setup.exe");
  // The terminator needs its room too.
  EXPECT_FALSE(WideToAnsi(wide, narrow, 9));
  EXPECT_FALSE(AnsiToWide("setup.exe", wide, 9));
  char upper[] = "Mixed Case 123";
  UpperAnsiInPlace(upper);
  EXPECT_STREQ(upper, "MIXED CASE 123");
  // Only the given lengths are compared, ten characters each, so the trailing XYZ is ignored;
  // different lengths are unequal even when one name is a prefix of the other.
  EXPECT_TRUE(EqualAnsiNoCase("ReadMe.TXT", 10, "readme.txtXYZ", 10));
  EXPECT_FALSE(EqualAnsiNoCase("readme.txt", 10, "readme.txt", 9));
  EXPECT_EQ(UpperOemChar('q'), 'Q');
}

TEST(PlatformProcess, OwnPathEnvironmentAndClock) {
  std::string path = ModulePath();
  // The running test binary's own path must contain its name.
  EXPECT_NE(path.find("test_platform"), std::string::npos) << path;

  std::string value;
  ASSERT_TRUE(SetEnvironment("ZEQ_PLATFORM_TEST", "a value"));
  ASSERT_TRUE(GetEnvironment("ZEQ_PLATFORM_TEST", value));
  EXPECT_EQ(value, "a value");
  // An unset variable gives false.
  EXPECT_FALSE(GetEnvironment("ZEQ_PLATFORM_TEST_NOT_SET", value));

  uint32_t start = TickCount();
  SleepMilliseconds(30);
  // Unsigned subtraction gives the elapsed ticks even if the counter wraps between the two reads.
  uint32_t spent = TickCount() - start;
  EXPECT_GE(spent, 10u);  // Windows ticks step by about 16 ms
  // The upper bound only rules out gross errors, leaving room for a slow or busy machine.
  EXPECT_LT(spent, 5000u);
}

}  // namespace
}  // namespace zeq::os
