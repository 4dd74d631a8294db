/*
 * Checks how an archive reader finds its seven-byte marker and main header. The fixture builds
 * files with ArchiveWriter, then Open or RecognizeArchive reads them, and the recorded front end
 * supplies the error lines and exit code. The cases cover where in a file the marker may sit,
 * files too short to hold it, a wrong first block, a damaged main header, a fatal refusal and a
 * missing file.
 */
#include <cstring>

#include "archive_fixture.h"

namespace zeq::test {
namespace {

using MarkerSearch = ArchiveTest;

constexpr const char* kUnknownFormat = "The archive is either in unknown format or damaged";

// An archive with one file after `prefix` bytes of module.
ArchiveWriter ArchiveAfter(size_t prefix) {
  ArchiveWriter w;
  w.AddBytes(std::vector<uint8_t>(prefix, 0x90));
  w.AddMarker();
  w.AddMainHeader({});
  EntrySpec e;
  e.name = "payload";
  e.data = {1, 2, 3};
  w.AddEntry(e);
  w.AddEnd({});
  return w;
}

TEST_F(MarkerSearch, WhereTheMarkerIsFound) {
  struct Case {
    size_t offset;
    bool found;
  };
  // A marker is found at offset 0 or from offset 7 on, but never at offsets 1 to 6. The last
  // offset found is kMarkerSearchRead, whose marker ends at byte kMarkerSearchRead + 7, the end of
  // the searched range; one byte later it overruns that range.
  const Case cases[] = {
      {0, true},
      {1, false},
      {3, false},
      {6, false},  // offsets 1 to 6 lie inside the first read
      {7, true},
      {40000, true},
      // The search reads 0x80000 - 16 bytes after the first 7: the marker
      // must end within them.
      {7 + kMarkerSearchRead - 7, true},
      {7 + kMarkerSearchRead - 6, false},
      {0x80000, false},
  };
  for (const Case& c : cases) {
    // The error lines are cleared for each case because the unknown-format check compares the
    // whole list.
    ui.lines.clear();
    ArchiveReader r;
    bool opened = Open(r, ArchiveAfter(c.offset));
    EXPECT_EQ(opened, c.found) << c.offset;
    if (c.found) {
      EXPECT_EQ(r.startOffset, c.offset);
      EXPECT_EQ(0, std::memcmp(r.markerBytes, kArchiveMarker, kMarkerSize));
      // blockStart lies just past the seven marker bytes, so offset 40000 gives 40007.
      EXPECT_EQ(r.blockStart, static_cast<int64_t>(c.offset) + 7);
      ASSERT_NE(r.FetchHeader(), 0u) << c.offset;
      EXPECT_STREQ(r.fileEntry.name, "payload");
      EXPECT_TRUE(ui.ErrorLines().empty());
    } else {
      EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{kUnknownFormat}) << c.offset;
      EXPECT_FALSE(r.IsOpen());
    }
  }
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

TEST_F(MarkerSearch, ShortFilesAndMarkerWithoutHeaderAreNotArchives) {
  const std::vector<std::vector<uint8_t>> files = {
      {},
      {'Z', 'e', 'q', '!', 0x1A, 0x07},                    // six bytes
      {'Z', 'e', 'q', '!', 0x1A, 0x07, 0x00},              // marker only
      {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'Z', 'e', 'q'},  // marker cut short
  };
  for (const auto& bytes : files) {
    ArchiveWriter w;
    w.AddBytes(bytes);
    Save(w);
    ArchiveReader r;
    ASSERT_TRUE(r.Open(path_.c_str(), nullptr));
    // With true, a file that holds no archive is refused without any report, as the empty error
    // list after the loop shows. The marker-only file also fails, because no main header follows
    // the marker.
    EXPECT_FALSE(r.RecognizeArchive(true)) << bytes.size();
  }
  EXPECT_TRUE(ui.ErrorLines().empty());
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

TEST_F(MarkerSearch, FirstBlockThatIsNotAMainHeader) {
  ArchiveWriter w;
  w.AddMarker();
  EntrySpec e;
  e.name = "x";
  w.AddEntry(e);
  w.AddEnd({});
  ArchiveReader r;
  EXPECT_FALSE(Open(r, w));
  // A file entry right after the marker gives two reports, first the corrupt header and then the
  // unknown format.
  EXPECT_EQ(ui.ErrorLines(),
            (std::vector<std::string>{"The archive header is corrupt", kUnknownFormat}));
}

TEST_F(MarkerSearch, DamagedMainHeader) {
  ArchiveWriter w;
  w.AddMarker();
  MainHeaderSpec m;
  m.flags = MainFlag::SolidArchive;
  m.tweaks.corruptCheck = true;
  w.AddMainHeader(m);
  EntrySpec e;
  e.name = "kept";
  w.AddEntry(e);
  w.AddEnd({});

  // Opening refuses it after both reports.
  ArchiveReader refused;
  EXPECT_FALSE(Open(refused, w));
  EXPECT_EQ(ui.ErrorLines(),
            (std::vector<std::string>{"The archive header is corrupt", kUnknownFormat}));
  EXPECT_FALSE(refused.IsOpen());

  // Extraction allows it: reported, then read on.
  ui.lines.clear();
  ArchiveReader allowed;
  ASSERT_TRUE(allowed.Open(path_.c_str(), nullptr));
  // Called directly with true, recognition goes on after the corrupt-header report, so the solid
  // flag and the following entry are still read.
  EXPECT_TRUE(allowed.RecognizeArchive(true));
  EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{"The archive header is corrupt"});
  EXPECT_TRUE(allowed.solid);
  ASSERT_NE(allowed.FetchHeader(), 0u);
  EXPECT_STREQ(allowed.fileEntry.name, "kept");
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

TEST_F(MarkerSearch, RequireArchiveEndsTheProcess) {
  ArchiveWriter w;
  w.AddBytes(std::vector<uint8_t>(100, 'q'));
  Save(w);
  ArchiveReader r;
  ASSERT_TRUE(r.Open(path_.c_str(), nullptr));
  try {
    // RequireArchive does not return on a non-archive: it ends the process with status 2, which
    // arrives here as a ProcessEnded exception.
    r.RequireArchive(false);
    FAIL() << "RequireArchive returned";
  } catch (const ProcessEnded& e) {
    EXPECT_EQ(e.status, 2);
  }
  EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{kUnknownFormat});
  EXPECT_EQ(RecordedExitCode(), ExitCode::Fatal);
  // The abort closed the archive.
  EXPECT_FALSE(r.IsOpen());
}

TEST_F(MarkerSearch, OpenArchiveReportsAMissingFile) {
  ArchiveReader r;
  std::string missing = (dir_ / "missing.zeq").string();
  EXPECT_FALSE(r.OpenArchive(missing.c_str(), nullptr));
  EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{"Cannot open " + missing});
}

}  // namespace
}  // namespace zeq::test
