/*
 * Tests of DiskFile on real files in a fresh temporary folder per test. They check which files the
 * destructor, Close, Delete, CloseAllFiles and AbortWithCode delete or keep, which depends on
 * createdHere and mayDelete. They also cover reads, seeks and sizes at and past the end, failure
 * reports through the RecordingFrontend together with the recorded exit code, wide names, and the
 * open-file table's fixed number of slots. Ending the process shows up as a thrown ProcessEnded
 * that carries the status, and the POSIX-only tests use /dev/full, /dev/null and a file size limit
 * to force write failures and device checks.
 */
#include "file/disk_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "file/open_file_table.h"
#include "support/recording_frontend.h"

namespace zeq::test {
namespace {

namespace fs = std::filesystem;

class DiskFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter is added to the random number so that two tests in one run get different folders
    // even if random_device repeats a value.
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("zeq-disk-" + std::to_string(std::random_device{}()) + "-" + std::to_string(++serial));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  std::string WriteFile(const std::string& name, const std::string& content) const {
    std::string path = PathOf(name);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Unformatted iteration keeps every byte, including whitespace and NULs; a missing file gives
    // an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The tests read the error lines, message boxes and scripted answers from this recorder.
  RecordingFrontend ui;
  fs::path dir_;
};

// A file made by Create that is still open when destroyed is deleted, while one made by Open is
// left as it was; both destructors drop their table entries.
TEST_F(DiskFileTest, CreatedFileDestroyedWithoutCloseIsRemoved) {
  std::string created = PathOf("unfinished.bin");
  std::string existing = WriteFile("existing.bin", "keep me");
  {
    DiskFile out;
    ASSERT_TRUE(out.Create(created.c_str(), nullptr));
    EXPECT_TRUE(out.createdHere);
    out.Write("abc", 3);
    DiskFile in;
    ASSERT_TRUE(in.Open(existing.c_str(), nullptr));
    EXPECT_FALSE(in.createdHere);
    EXPECT_TRUE(IsRegisteredOpenFile(&out));
    EXPECT_TRUE(IsRegisteredOpenFile(&in));
  }
  // out was destroyed without Close after creating the file, so the file is gone; in only opened
  // its file, so the content remains.
  EXPECT_FALSE(fs::exists(created));
  EXPECT_EQ(Content(existing), "keep me");
  EXPECT_EQ(RegisteredOpenFileCount(), 0);
}

TEST_F(DiskFileTest, ClosedOutputSurvivesDestruction) {
  std::string path = PathOf("finished.bin");
  {
    DiskFile out;
    ASSERT_TRUE(out.Create(path.c_str(), nullptr));
    out.Write("done", 4);
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(IsRegisteredOpenFile(&out));
    EXPECT_TRUE(out.Close());  // closing again is harmless
  }
  EXPECT_EQ(Content(path), "done");
}

TEST_F(DiskFileTest, AbortDeletesUnfinishedOutputsAndClosesTheRest) {
  std::string output = PathOf("partial.out");
  std::string archive = WriteFile("archive.zeq", "archive bytes");
  DiskFile out;
  DiskFile in;
  ASSERT_TRUE(out.Create(output.c_str(), nullptr));
  ASSERT_TRUE(in.Open(archive.c_str(), nullptr));
  out.Write("half", 4);
  try {
    // The Fatal code ends with status 2, the same status a failed seek gives below.
    AbortWithCode(ExitCode::Fatal);
    FAIL() << "AbortWithCode returned";
  } catch (const ProcessEnded& e) {
    EXPECT_EQ(e.status, 2);
  }
  EXPECT_FALSE(out.IsOpen());
  EXPECT_FALSE(in.IsOpen());
  // After the abort, error reporting is switched off on every tracked file.
  EXPECT_FALSE(out.reportErrors);
  EXPECT_FALSE(in.reportErrors);
  // The output that was created here is deleted and the opened archive is kept.
  EXPECT_FALSE(fs::exists(output));
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_EQ(RegisteredOpenFileCount(), 0);
}

TEST_F(DiskFileTest, CloseAllKeepsFilesItMayNotDelete) {
  std::string output = PathOf("protected.out");
  DiskFile out;
  ASSERT_TRUE(out.Create(output.c_str(), nullptr));
  // While mayDelete is false, CloseAllFiles returns false and leaves the created file open and
  // registered; once createdHere is cleared, it closes the file normally and keeps it.
  out.mayDelete = false;
  EXPECT_FALSE(CloseAllFiles());
  EXPECT_TRUE(IsRegisteredOpenFile(&out));
  EXPECT_TRUE(fs::exists(output));
  out.createdHere = false;
  EXPECT_TRUE(CloseAllFiles());
  EXPECT_FALSE(out.IsOpen());
  EXPECT_TRUE(fs::exists(output));
}

TEST_F(DiskFileTest, ReadAtTheEndAndReadByte) {
  std::string path = WriteFile("three.bin", "xyz");
  DiskFile f;
  ASSERT_TRUE(f.Open(path.c_str(), nullptr));
  char buffer[10];
  EXPECT_EQ(f.Read(buffer, sizeof buffer), 3);
  EXPECT_EQ(f.Read(buffer, sizeof buffer), 0);
  // At the end ReadByte returns 0, which looks the same as a stored zero byte.
  EXPECT_EQ(f.ReadByte(), 0);
  f.Seek(1);
  EXPECT_EQ(f.ReadByte(), 'y');
  // Positions beyond the end are allowed; reads there give nothing.
  f.Seek(100);
  EXPECT_EQ(f.Tell(), 100);
  EXPECT_EQ(f.Read(buffer, sizeof buffer), 0);
}

TEST_F(DiskFileTest, SeekOrigins) {
  std::string path = WriteFile("twenty.bin", "0123456789abcdefghij");
  DiskFile f;
  ASSERT_TRUE(f.Open(path.c_str(), nullptr));
  struct Case {
    int64_t start, offset;
    SeekOrigin origin;
    int64_t want;
  };
  const Case cases[] = {
      {10, -7, SeekOrigin::Current, 3}, {0, -7, SeekOrigin::End, 13},
      {5, 4, SeekOrigin::Current, 9},   {5, 0, SeekOrigin::End, 20},
      {5, 2, SeekOrigin::End, 22},      {12, 3, SeekOrigin::Start, 3},
  };
  for (const Case& c : cases) {
    f.Seek(c.start);
    // Traced: start 10 with -7 from Current gives 3; -7 from End of 20 bytes gives 13; 2 from End
    // gives 22, past the end; 3 from Start gives 3 whatever the start was.
    f.Seek(c.offset, c.origin);
    EXPECT_EQ(f.Tell(), c.want) << c.start << " " << c.offset;
  }
  f.Seek(8);
  // Length leaves the position where it was.
  EXPECT_EQ(f.Length(), 20);
  EXPECT_EQ(f.Tell(), 8);
}

TEST_F(DiskFileTest, SeekBeforeTheStartEndsTheProcessUnlessQuiet) {
  std::string path = WriteFile("seek.bin", "abc");
  DiskFile f;
  ASSERT_TRUE(f.Open(path.c_str(), nullptr));
  f.reportErrors = false;
  // With reports off, a seek to before the start returns and the position stays 0.
  f.Seek(-10, SeekOrigin::Current);
  EXPECT_EQ(f.Tell(), 0);
  f.reportErrors = true;
  try {
    f.Seek(-10, SeekOrigin::End);
    FAIL() << "a failed seek returned";
  } catch (const ProcessEnded& e) {
    EXPECT_EQ(e.status, 2);
  }
  // The failed seek ends the process without writing an error line.
  EXPECT_TRUE(ui.ErrorLines().empty());
}

TEST_F(DiskFileTest, PreAllocate) {
  std::string path = PathOf("sized.bin");
  DiskFile f;
  ASSERT_TRUE(f.Create(path.c_str(), nullptr));
  // PreAllocate sets the length to 1000 and keeps the position at 0, so the 10 bytes land at the
  // start and the file keeps 1000 bytes after Close.
  f.PreAllocate(1000);
  EXPECT_EQ(f.Tell(), 0);
  EXPECT_EQ(f.Length(), 1000);
  f.Write("0123456789", 10);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(fs::file_size(path), 1000u);
  EXPECT_EQ(Content(path).substr(0, 10), "0123456789");
}

TEST_F(DiskFileTest, TruncateAtThePosition) {
  std::string path = WriteFile("cut.bin", "0123456789");
  DiskFile f;
  // The third argument is true here and for /dev/full below, where the file is written; Truncate
  // cuts at position 4, so four bytes remain.
  ASSERT_TRUE(f.Open(path.c_str(), nullptr, true));
  f.Seek(4);
  EXPECT_TRUE(f.Truncate());
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(Content(path), "0123");
}

TEST_F(DiskFileTest, OpenFailureKeepsTheNamesAndReports) {
  std::string path = WriteFile("present.bin", "p");
  std::string missing = PathOf("missing.bin");
  DiskFile f;
  ASSERT_TRUE(f.Open(path.c_str(), nullptr));
  // A failed Open keeps the previous name and reports nothing; OpenWithReport adds an error line
  // but leaves the exit code at Ok.
  EXPECT_FALSE(f.Open(missing.c_str(), nullptr));
  EXPECT_STREQ(f.name, path.c_str());
  EXPECT_TRUE(ui.ErrorLines().empty());
  EXPECT_FALSE(f.OpenWithReport(missing.c_str(), nullptr));
  EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{"Cannot open " + missing});
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

TEST_F(DiskFileTest, CreateFailureRecordsAndReports) {
  std::string path = PathOf("no-such-folder/out.bin");
  DiskFile f;
  // Create fails silently; only CreateWithReport records CreateFailed and writes the error line.
  EXPECT_FALSE(f.Create(path.c_str(), nullptr));
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
  EXPECT_FALSE(f.CreateWithReport(path.c_str(), nullptr));
  EXPECT_EQ(RecordedExitCode(), ExitCode::CreateFailed);
  EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{"Cannot create " + path});
  EXPECT_FALSE(f.IsOpen());
}

TEST_F(DiskFileTest, WideNamesAndReopening) {
  // Written under its wide name, so that the test holds in any code page.
  std::ofstream(dir_ / u"wide-\u00E9.bin", std::ios::binary) << "w";
  std::u16string wide;
  // The folder part is widened one byte per unit, and the é is appended as a single UTF-16 unit.
  for (char c : PathOf("wide-")) wide.push_back(static_cast<unsigned char>(c));
  wide += u"\u00E9.bin";
  DiskFile f;
  ASSERT_TRUE(f.Open(nullptr, wide.c_str()));
  EXPECT_EQ(std::u16string(f.wideName), wide);
  EXPECT_EQ(f.ReadByte(), 'w');
  // The narrow form of the wide name names the same file.
  const std::string narrow = f.name;
  DiskFile byNarrow;
  ASSERT_TRUE(byNarrow.Open(narrow.c_str(), nullptr)) << narrow;
  EXPECT_EQ(byNarrow.ReadByte(), 'w');
  byNarrow.Close();
  // Reopening under its own names.
  std::string other = WriteFile("other.bin", "o");
  ASSERT_TRUE(f.Open(other.c_str(), nullptr));
  // Opening by a narrow name clears the wide name.
  EXPECT_EQ(f.wideName[0], 0);
  // f.name is passed in while Open fills that same member; the reopen succeeds and only one entry
  // stays registered.
  ASSERT_TRUE(f.Open(f.name, nullptr));
  EXPECT_EQ(f.ReadByte(), 'o');
  EXPECT_EQ(RegisteredOpenFileCount(), 1);
}

TEST_F(DiskFileTest, DeleteRespectsMayDelete) {
  std::string path = WriteFile("victim.bin", "v");
  DiskFile f;
  ASSERT_TRUE(f.Open(path.c_str(), nullptr));
  f.mayDelete = false;
  // With mayDelete false, Delete refuses and the file stays open.
  EXPECT_FALSE(f.Delete());
  EXPECT_TRUE(f.IsOpen());
  f.mayDelete = true;
  EXPECT_TRUE(f.Delete());
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(DiskFileTest, The257thFileWorksButIsNotTracked) {
  std::string path = WriteFile("many.bin", "m");
  std::vector<std::unique_ptr<DiskFile>> files;
  // One file more than the table holds: every open succeeds, but only kOpenFileSlots of them are
  // registered, and CloseAllFiles leaves the extra one open.
  for (int i = 0; i < kOpenFileSlots + 1; ++i) {
    files.push_back(std::make_unique<DiskFile>());
    ASSERT_TRUE(files.back()->Open(path.c_str(), nullptr)) << i;
  }
  EXPECT_EQ(RegisteredOpenFileCount(), kOpenFileSlots);
  DiskFile& extra = *files.back();
  EXPECT_FALSE(IsRegisteredOpenFile(&extra));
  EXPECT_EQ(extra.ReadByte(), 'm');
  EXPECT_TRUE(CloseAllFiles());
  EXPECT_FALSE(files.front()->IsOpen());
  EXPECT_TRUE(extra.IsOpen());
  // A slot freed by a close is taken by the next open.
  EXPECT_TRUE(extra.Close());
  ASSERT_TRUE(extra.Open(path.c_str(), nullptr));
  EXPECT_TRUE(IsRegisteredOpenFile(&extra));
}

// Devices and resource limits of POSIX systems.
#ifndef _WIN32
TEST_F(DiskFileTest, WriteFailureCancelledEndsTheProcess) {
  DiskFile f;
  // Every write to /dev/full fails for lack of space.
  ASSERT_TRUE(f.Open("/dev/full", nullptr, true));
  // Without reports a failed write is ignored.
  f.reportErrors = false;
  f.Write("data", 4);
  EXPECT_TRUE(ui.boxes.empty());
  f.reportErrors = true;
  // Retry repeats the write, which fails again and shows a second box; Cancel then ends with
  // status 5.
  ui.answers = {kAnswerRetry, kAnswerCancel};
  try {
    f.Write("data", 4);
    FAIL() << "the write returned";
  } catch (const ProcessEnded& e) {
    EXPECT_EQ(e.status, 5);
  }
  ASSERT_EQ(ui.boxes.size(), 2u);
  const std::string text = "Write error in the file /dev/full. Probably the disk is full";
  EXPECT_EQ(ui.boxes[0].text, text);
  EXPECT_EQ(ui.boxes[0].caption, "Error");
  EXPECT_EQ(ui.boxes[0].style, kBoxRetryCancel | kBoxExclamation);
  EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{text});
  EXPECT_EQ(RecordedExitCode(), ExitCode::WriteFailed);
}

// A file size limit makes a write stop part of the way; raising it before
// answering Retry lets the repeated write through.
class LimitLiftingFrontend : public RecordingFrontend {
 public:
  int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style) override {
    // The saved limit is restored before the answer is returned, so the write that Retry repeats
    // can pass.
    struct rlimit unlimited = saved;
    setrlimit(RLIMIT_FSIZE, &unlimited);
    return RecordingFrontend::ShowMessageBox(text, caption, style);
  }
  // Filled by the test through getrlimit before the limit is lowered.
  struct rlimit saved {};
};

TEST_F(DiskFileTest, RetryAfterAPartialWriteRewritesTheWholeBlock) {
  LimitLiftingFrontend limited;
  limited.answers = {kAnswerRetry};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limited.saved), 0);
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
  // process.
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);

  std::string path = PathOf("limited.bin");
  DiskFile f;
  ASSERT_TRUE(f.Create(path.c_str(), nullptr));
  std::string block(4096, 'b');
  // The bytes vary, so a block rewritten at the wrong place would show in the content comparison.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + i % 26);
  struct rlimit small = limited.saved;
  // With 100 bytes allowed, the first write stops after 100 of the 4096 bytes.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  f.Write(block.data(), block.size());
  setrlimit(RLIMIT_FSIZE, &limited.saved);
  signal(SIGXFSZ, previous);

  EXPECT_EQ(limited.boxes.size(), 1u);
  // A position of 4096 and content equal to the block show that the retry wrote the block once
  // from where it began.
  EXPECT_EQ(f.Tell(), 4096);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(Content(path), block);
}

TEST_F(DiskFileTest, CharacterDevices) {
  DiskFile f;
  // A file that was never opened is not a device.
  EXPECT_FALSE(f.IsCharDeviceOrPipe());
  ASSERT_TRUE(f.Open("/dev/null", nullptr));
  EXPECT_TRUE(f.IsCharDeviceOrPipe());
  std::string path = WriteFile("plain.bin", "x");
  DiskFile g;
  ASSERT_TRUE(g.Open(path.c_str(), nullptr));
  EXPECT_FALSE(g.IsCharDeviceOrPipe());
}
#endif

}  // namespace
}  // namespace zeq::test
