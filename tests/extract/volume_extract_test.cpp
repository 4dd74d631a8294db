// Archives cut into volumes by the archiver's splitter: entries that span
// several volumes extract (stored, compressed, solid), a missing volume or a
// damaged part is reported as such, and the next volume is found under the
// other naming style or through the prompt.
#include <algorithm>
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/volume_switch.h"
#include "extract/extract_fixture.h"
#include "pack/packed_entries.h"
#include "pack/sample_data.h"
#include "zeqpack/lib/volumes/volume_splitter.h"

namespace zeq::test {
namespace {

using Lines = std::vector<std::string>;

// Answers the next-volume prompt from a list of paths; none left: Cancel.
class ScriptedVolumePrompt : public NextVolumePrompt {
 public:
  // Records the path it was asked about, then writes the next answer into path, cut to capacity;
  // with no answers left it returns false, as Cancel does.
  bool AskNextVolume(char* path, size_t capacity) override {
    asked.push_back(path);
    if (answers.empty()) return false;
    std::snprintf(path, capacity, "%s", answers.front().c_str());
    // The answer used is removed, so answers are given in list order.
    answers.erase(answers.begin());
    return true;
  }
  std::vector<std::string> answers;
  std::vector<std::string> asked;
};

class VolumeTest : public ExtractTest {
 protected:
  void SetUp() override {
    ExtractTest::SetUp();
    // The prompt is a fixture member; TearDown clears it before the fixture is destroyed, so the
    // job never keeps a pointer to a prompt that no longer exists.
    SetNextVolumePrompt(&prompt);
  }
  void TearDown() override {
    SetNextVolumePrompt(nullptr);
    ExtractTest::TearDown();
  }

  // Packs the files, cuts the archive into volumes of `volumeSize` bytes
  // named set.part1.zeq, ... (or set.zeq, set.z00, ...) and makes the first
  // volume the archive to extract.
  void MakeSet(int level, bool solid, uint64_t volumeSize, bool oldStyle = false) {
    // Builds the whole archive first, with the solid flag in its main header only for solid sets.
    SaveEntries(PackFiles(files, level, solid), solid ? MainFlag::SolidArchive : 0);
    VolumeWriter writer;
    VolumeSplit split;
    split.volumeSize = volumeSize;
    split.oldStyleNames = oldStyle;
    std::string error;
    ASSERT_TRUE(SplitIntoVolumes(archive_, 0, (root_ / "set.zeq").string(), split, writer, error))
        << error;
    // The writer lists the volumes in order; front() is the first volume.
    volumes = writer.Paths();
    // Every volume has to fit the requested size.
    for (const std::string& v : volumes) EXPECT_LE(fs::file_size(v), volumeSize) << v;
    // Extraction starts from the first volume and has to find the rest itself.
    archive_ = volumes.front();
  }

  void ExpectFile(const std::string& name) {
    for (const PlainFile& f : files) {
      if (f.name == name) {
        EXPECT_TRUE(Read(name) == f.content) << name << " differs";
      }
    }
  }

  std::vector<PlainFile> files = {
      {"first.txt", TextLike(3000, 31)},
      {"big.bin", TextLike(90000, 32) + RandomBytes(60000, 33)},
      {"last.txt", TextLike(20000, 34)},
  };
  std::vector<std::string> volumes;
  ScriptedVolumePrompt prompt;
};

struct SetKind {
  int level;
  bool solid;
};

class VolumeSetTest : public VolumeTest, public ::testing::WithParamInterface<SetKind> {};

TEST_P(VolumeSetTest, EntriesSpanningVolumesExtractBitForBit) {
  MakeSet(GetParam().level, GetParam().solid, 16384);
  // At least four volumes ensures that big.bin is spread over several of them.
  ASSERT_GE(volumes.size(), 4u);
  EXPECT_EQ(Run(), 0);
  for (const PlainFile& f : files) ExpectFile(f.name);
  EXPECT_TRUE(ui.ErrorLines().empty());
  EXPECT_TRUE(prompt.asked.empty());
  Lines info = InfoLines();
  EXPECT_NE(std::find(info.begin(), info.end(), "Extracting from set.part2.zeq"), info.end());
  // Each entry is announced once, however many volumes it spans.
  EXPECT_EQ(std::count(info.begin(), info.end(), "Extracting big.bin"), 1);
}

TEST_P(VolumeSetTest, TestCommandPassesTheSet) {
  MakeSet(GetParam().level, GetParam().solid, 20000, true);
  // With old-style names the second volume is set.z00.
  EXPECT_EQ(fs::path(volumes[1]).filename(), "set.z00");
  EXPECT_EQ(Run('T'), 0);
  EXPECT_TRUE(fs::is_empty(dest_));
}

INSTANTIATE_TEST_SUITE_P(Kinds, VolumeSetTest,
                         ::testing::Values(SetKind{0, false}, SetKind{3, false}, SetKind{3, true}),
                         [](const auto& info) {
                           return std::string(info.param.level == 0 ? "stored" : "lz") +
                                  (info.param.solid ? "_solid" : "");
                         });

TEST_F(VolumeTest, ContinuedPartCarriesTheCrcOfItsPackedBytes) {
  MakeSet(0, false, 16384);
  ArchiveReader reader;
  // The second volume is opened alone; its first file block continues from the previous volume and
  // goes on into the next one.
  ASSERT_TRUE(reader.OpenArchive(volumes[1].c_str(), nullptr));
  ASSERT_NE(reader.FindBlockOfType(BlockType::File), 0u);
  const FileEntry& e = reader.fileEntry;
  ASSERT_TRUE(e.Has(EntryFlag::FromPreviousVolume));
  ASSERT_TRUE(e.Has(EntryFlag::IntoNextVolume));
  std::string bytes = Read(volumes[1]);
  // This volume's part is the packedSize bytes that end where the next block starts; its stored
  // CRC covers only those bytes.
  std::string part = bytes.substr(static_cast<size_t>(reader.nextBlockStart - e.packedSize),
                                  static_cast<size_t>(e.packedSize));
  EXPECT_EQ(e.dataCrc, Crc32Of(part.data(), part.size()));
}

TEST_F(VolumeTest, MissingMiddleVolumeStopsWithWarningAndNoPartialFile) {
  MakeSet(3, false, 16384);
  ASSERT_GE(volumes.size(), 5u);
  // The third volume is removed: the prompt has no answers, so it is asked once for set.part3.zeq
  // and then cancels. The run ends with 1, the unfinished big.bin is removed, and last.txt is
  // never reached.
  fs::remove(volumes[2]);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(ui.ErrorLines(), (Lines{"The required volume is absent"}));
  ExpectFile("first.txt");
  EXPECT_FALSE(fs::exists("big.bin"));
  EXPECT_FALSE(fs::exists("last.txt"));
  ASSERT_EQ(prompt.asked.size(), 1u);
  EXPECT_EQ(fs::path(prompt.asked[0]).filename(), "set.part3.zeq");
}

TEST_F(VolumeTest, DamagedPartIsReportedWithTheEntryCrc) {
  MakeSet(0, false, 16384);
  std::string bytes = Read(volumes[1]);
  // Flipping a byte in the middle of the second volume damages stored data: first that part's
  // packed CRC fails, then the whole file's CRC.
  bytes[bytes.size() / 2] ^= 0x55;
  Write(volumes[1], bytes);
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(ui.ErrorLines(), (Lines{"Packed data CRC failed in big.bin", "CRC failed in big.bin"}));
  EXPECT_FALSE(fs::exists("big.bin"));
  ExpectFile("last.txt");
}

TEST_F(VolumeTest, OldStyleNameIsTriedWithoutAsking) {
  files.push_back({"more.bin", RandomBytes(200000, 35)});
  MakeSet(3, false, 200000);
  ASSERT_EQ(volumes.size(), 2u);
  // The second volume is given the old-style name of the new-style first volume; it is found
  // without a prompt.
  fs::rename(volumes[1], root_ / "set.part1.z00");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(prompt.asked.empty());
  ExpectFile("more.bin");
}

TEST_F(VolumeTest, PromptRetriesUntilTheMovedVolumeIsGiven) {
  MakeSet(3, true, 16384);
  fs::create_directories(root_ / "moved");
  std::string moved = (root_ / "moved" / "set.zeq").string();
  fs::rename(volumes.back(), moved);
  // The first answer names no file, so the prompt is asked again; the second answer is the moved
  // last volume.
  prompt.answers = {(root_ / "nowhere.zeq").string(), moved};
  EXPECT_EQ(Run(), 0);
  for (const PlainFile& f : files) ExpectFile(f.name);
  ASSERT_EQ(prompt.asked.size(), 2u);
  EXPECT_EQ(prompt.asked[0], volumes.back());
  // Each question records the path as it stood when asked: the expected volume first, then the
  // refused answer.
  EXPECT_EQ(prompt.asked[1], (root_ / "nowhere.zeq").string());
}

TEST_F(VolumeTest, AnotherArchiveGivenAtThePromptFailsTheEntry) {
  MakeSet(0, false, 16384);
  std::string other = (root_ / "other.zeq").string();
  ArchiveWriter w = Start();
  w.AddEntry(File("other.txt", "not a continuation"));
  w.AddEnd(EndSpec{});
  ASSERT_TRUE(w.WriteToFile(other));
  fs::remove(volumes[2]);
  // The archive given in place of the missing third volume holds no continuation, so big.bin fails
  // its CRC and the run ends with 3.
  prompt.answers = {other};
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(ui.ErrorLines(), (Lines{"CRC failed in big.bin"}));
  EXPECT_FALSE(fs::exists("big.bin"));
  ExpectFile("first.txt");
}

TEST_F(VolumeTest, WithoutPromptTheVolumeIsAbsentAtOnce) {
  SetNextVolumePrompt(nullptr);
  MakeSet(0, false, 16384);
  fs::remove(volumes.back());
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(ui.ErrorLines(), (Lines{"The required volume is absent"}));
  ExpectFile("first.txt");
  // big.bin ends before the removed last volume, so it extracts in full and only last.txt is
  // missing.
  ExpectFile("big.bin");
  EXPECT_FALSE(fs::exists("last.txt"));
}

}  // namespace
}  // namespace zeq::test
