/*
 * Tests how ArchiveReader handles damaged headers. The cases cover header sizes that are too
 * small, sizes that do not move forward, truncated files, failed header checks, fields placed past
 * the header, encrypted headers with a right, wrong or refused key, and random damage. Each test
 * builds an archive with ArchiveWriter, opens it and walks it with FetchHeader and
 * SkipToNextBlock. It then checks brokenHeader, the error lines the recording front end caught and
 * the recorded exit code. XorHeaders encrypts headers for the writer and hands the reader the
 * decryptor for each header's salt.
 */
#include <cstring>
#include <random>

#include "archive_fixture.h"

namespace zeq::test {
namespace {

using DamagedHeaders = ArchiveTest;

// The report for a header whose name could not be taken.
const std::string kUnknownHeader = "The file \"???\" header is corrupt";

// The archive `w` with its first `size` bytes only.
ArchiveWriter CutTo(const ArchiveWriter& w, size_t size) {
  ArchiveWriter cut;
  cut.AddBytes(w.Bytes().data(), size);
  return cut;
}

// Sizes 0, 1 and 6 are all below 7. FetchHeader returns 0, marks the header broken, reports it
// once without a name and records DamagedData.
TEST_F(DamagedHeaders, HeaderSizeBelowSeven) {
  for (uint16_t size : {0, 1, 6}) {
    ui.lines.clear();
    ResetErrorState();
    ArchiveWriter w = Start();
    EntrySpec e = File("short");
    e.tweaks.headerSize = size;
    w.AddEntry(e);
    ArchiveReader r;
    ASSERT_TRUE(Open(r, w));
    EXPECT_EQ(r.FetchHeader(), 0u);
    EXPECT_TRUE(r.brokenHeader);
    EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{kUnknownHeader});
    EXPECT_EQ(RecordedExitCode(), ExitCode::DamagedData);
  }
}

// Each size puts the next block at or before this header, so following it would never advance; the
// reader refuses the header with the same report as a short one.
TEST_F(DamagedHeaders, NoProgressToTheNextBlock) {
  // Packed sizes that lead back into or before the header.
  for (uint64_t packed : {0xFFFFFFFFFFFFFF00u, 0xFFFFFFFFFFFFFFFFu, 0x8000000000000000u}) {
    ui.lines.clear();
    ResetErrorState();
    ArchiveWriter w = Start();
    EntrySpec e = File("loop");
    e.flags = EntryFlag::LargeSizes;
    e.packedSize = packed;
    w.AddEntry(e);
    w.AddEnd({});
    ArchiveReader r;
    ASSERT_TRUE(Open(r, w));
    EXPECT_EQ(r.FetchHeader(), 0u) << packed;
    EXPECT_TRUE(r.brokenHeader);
    EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{kUnknownHeader});
    EXPECT_EQ(RecordedExitCode(), ExitCode::DamagedData);
  }
}

// The first block, at offset 20 after the marker and main header, is of another type. Its 11-byte
// header plus 0xFFFFFFFF data bytes put the next block at 20 + 11 + 4294967295, past the file's
// end. The walk still moves forward and ends with an end-of-archive report and Warning.
TEST_F(DamagedHeaders, HugeDataSizeOfAnotherBlockStillProgresses) {
  ArchiveWriter w = Start();
  BlockSpec b;
  b.type = 0x70;
  b.flags = kHasDataSize;
  b.dataSize = 0xFFFFFFFFu;
  w.AddBlock(b);
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  ASSERT_EQ(r.FetchHeader(), 11u);
  EXPECT_EQ(r.nextBlockStart, 20 + 11 + int64_t{0xFFFFFFFF});
  r.SkipToNextBlock();
  EXPECT_EQ(r.FetchHeader(), 0u);
  EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{"Unexpected end of archive"});
  EXPECT_EQ(RecordedExitCode(), ExitCode::Warning);
}

// A failed check on a file header is reported with the entry's name and records Warning only. The
// entry is still parsed, and the next one is read without a second report.
TEST_F(DamagedHeaders, BadFileHeaderCheckIsReportedAndTheEntryStillRead) {
  ArchiveWriter w = Start();
  EntrySpec bad = File("broken.txt", {1, 2, 3});
  bad.tweaks.corruptCheck = true;
  w.AddEntry(bad);
  w.AddEntry(File("next.txt", {4}));
  w.AddEnd({});
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  ASSERT_NE(r.FetchHeader(), 0u);
  EXPECT_STREQ(r.fileEntry.name, "broken.txt");
  EXPECT_EQ(r.fileEntry.packedSize, 3);
  EXPECT_TRUE(r.brokenHeader);
  EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{"The file \"broken.txt\" header is corrupt"});
  EXPECT_EQ(RecordedExitCode(), ExitCode::Warning);
  r.SkipToNextBlock();
  ASSERT_NE(r.FetchHeader(), 0u);
  EXPECT_STREQ(r.fileEntry.name, "next.txt");
  EXPECT_EQ(ui.ErrorLines().size(), 1u);
}

// A comment sub-block with a wrong check is missed by the look-ahead at open, which reports
// nothing. FindSubBlock then reads the header, marks it broken and reports it once under the name
// the reader gives it.
TEST_F(DamagedHeaders, DamagedCommentSubBlockIsNoLongerFoundByName) {
  ArchiveWriter w = Start();
  EntrySpec cmt = Sub("CMT", {'h', 'i'});
  cmt.tweaks.check = 0x1234;
  w.AddEntry(cmt);
  w.AddEntry(File("f"));
  w.AddEnd({});
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  EXPECT_FALSE(r.hasComment);
  // The look-ahead is quiet; the walk that reads the header reports it once.
  EXPECT_TRUE(ui.ErrorLines().empty());
  EXPECT_FALSE(r.brokenHeader);

  EXPECT_EQ(r.FindSubBlock("CMT"), 0u);
  EXPECT_STREQ(r.subEntry.name, "CMT- ???");
  EXPECT_TRUE(r.brokenHeader);
  EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{"The file \"CMT- ???\" header is corrupt"});
  EXPECT_EQ(RecordedExitCode(), ExitCode::Warning);
}

// The file is cut just after the data, one byte short of it, and just after the header. Only the
// last two cuts leave the data reaching past the end, and those are reported with Warning.
TEST_F(DamagedHeaders, TruncatedArchive) {
  ArchiveWriter w = Start();
  w.AddEntry(File("last", std::vector<uint8_t>(50, 7)));
  const size_t fileEnd = w.Size();
  struct Case {
    size_t size;
    bool reported;
  };
  const Case cases[] = {
      {fileEnd, false},      // the packed data ends exactly at the end of the file
      {fileEnd - 1, true},   // the packed data would reach past it
      {fileEnd - 50, true},  // nothing of it is there
  };
  for (const Case& c : cases) {
    ui.lines.clear();
    ResetErrorState();
    ArchiveReader r;
    ASSERT_TRUE(Open(r, CutTo(w, c.size)));
    ASSERT_NE(r.FetchHeader(), 0u);
    r.SkipToNextBlock();
    EXPECT_EQ(r.FetchHeader(), 0u);
    if (c.reported) {
      EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{"Unexpected end of archive"});
      EXPECT_EQ(RecordedExitCode(), ExitCode::Warning);
    } else {
      EXPECT_TRUE(ui.ErrorLines().empty());
      EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
    }
  }
}

// Salt and extended time make the header long, and full ends right after it. Each cut from 21
// bytes up to one short of full must return less than the whole header size of full - 20, report
// something and record a non-Ok code.
TEST_F(DamagedHeaders, HeaderCutShortByTheEndOfTheFile) {
  ArchiveWriter w = Start();
  EntrySpec e = File("a-rather-long-name.txt");
  e.flags = EntryFlag::HasSalt | EntryFlag::HasExtTime;
  ExtTimeSpec t;
  t.records[1] = {true, 1, true, 3, 0x123456};
  e.extTime = BuildExtTime(t);
  w.AddEntry(e);
  const size_t full = w.Size();
  // Every cut inside the header: parsed from zeros beyond what is there,
  // then refused or reported, never read outside the buffer.
  for (size_t size = 20 + 1; size < full; ++size) {
    ui.lines.clear();
    ResetErrorState();
    ArchiveReader r;
    ASSERT_TRUE(Open(r, CutTo(w, size)));
    uint32_t got = r.FetchHeader();
    EXPECT_LT(got, full - 20) << size;
    EXPECT_FALSE(ui.ErrorLines().empty()) << size;
    EXPECT_NE(RecordedExitCode(), ExitCode::Ok) << size;
  }
}

// A name length of 2000 runs far past the header. The name stops at what is there and the salt
// reads as zeros, and the following entry is still found.
TEST_F(DamagedHeaders, FieldsPlacedBeyondTheHeaderReadAsZeros) {
  ArchiveWriter w = Start();
  EntrySpec e = File("abc");
  e.nameLength = 2000;  // far more than the header holds
  e.flags = EntryFlag::HasSalt;
  e.dataCrc = 0x11111111;
  w.AddEntry(e);
  w.AddEntry(File("after"));
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  ASSERT_NE(r.FetchHeader(), 0u);
  EXPECT_STREQ(r.fileEntry.name, "abc");
  EXPECT_EQ(r.fileEntry.salt[0], 0);
  // The stored check covers the header as written.
  EXPECT_TRUE(ui.ErrorLines().empty());
  r.SkipToNextBlock();
  ASSERT_NE(r.FetchHeader(), 0u);
  EXPECT_STREQ(r.fileEntry.name, "after");
}

// A stand-in cipher for the header path: xor with the salt's first byte.
class XorHeaders : public HeaderEncryptor, public HeaderDecryptor, public HeaderKeySource {
 public:
  explicit XorHeaders(uint8_t key) : key_(key) {}
  void NextSalt(uint8_t salt[kSaltSize]) override {
    for (uint32_t i = 0; i < kSaltSize; ++i) salt[i] = static_cast<uint8_t>(++serial_);
  }
  void EncryptUnits(const uint8_t salt[kSaltSize], uint8_t* data, size_t size) override {
    for (size_t i = 0; i < size; ++i) data[i] ^= static_cast<uint8_t>(key_ + salt[0]);
  }
  void DecryptUnits(uint8_t* data, size_t size) override {
    // The reader must decrypt whole cipher units only.
    EXPECT_EQ(size % kCipherUnit, 0u);
    for (size_t i = 0; i < size; ++i) data[i] ^= static_cast<uint8_t>(readKey + salt_);
  }
  HeaderDecryptor* KeyForHeader(const char*, const uint8_t salt[kSaltSize],
                                bool preserveInput) override {
    ++keyRequests;
    lastPreserve = preserveInput;
    salt_ = salt[0];
    return refuse ? nullptr : this;
  }

  uint8_t readKey = 0;
  bool refuse = false;
  int keyRequests = 0;
  bool lastPreserve = false;

 private:
  uint8_t key_;
  uint8_t salt_ = 0;
  int serial_ = 0;
};

// The encryptor is set after the main header, so only the comment, the file, the type 0x70 block
// and the end pass through it. Clearing it leaves the returned writer with no pointer to cipher.
ArchiveWriter EncryptedArchive(XorHeaders& cipher, uint8_t version) {
  ArchiveWriter w;
  w.AddMarker();
  MainHeaderSpec m;
  m.flags = MainFlag::HeadersEncrypted | MainFlag::HasEncryptVersion;
  m.encryptVersion = version;
  w.AddMainHeader(m);
  w.SetHeaderEncryptor(&cipher);
  EntrySpec cmt;
  cmt.type = BlockType::Sub;
  cmt.name = "CMT";
  cmt.data = {1, 2, 3};
  w.AddEntry(cmt);
  EntrySpec f;
  f.name = "secret.txt";
  f.data = std::vector<uint8_t>(20, 9);
  w.AddEntry(f);
  BlockSpec other;
  other.type = 0x70;
  other.flags = kHasDataSize;
  other.data = {5, 5, 5};
  w.AddBlock(other);
  w.AddEnd({});
  w.SetHeaderEncryptor(nullptr);
  return w;
}

// With the matching key and version 36, the look-ahead finds the comment while asking with
// preserveInput set, and the walk meets all four blocks without a report.
TEST_F(DamagedHeaders, EncryptedHeadersWithTheRightKey) {
  XorHeaders cipher(0x5C);
  cipher.readKey = 0x5C;
  ReaderOptions options;
  options.headerKeys = &cipher;
  ArchiveReader r(&options);
  ASSERT_TRUE(Open(r, EncryptedArchive(cipher, 36)));
  EXPECT_TRUE(r.headersEncrypted);
  EXPECT_TRUE(r.hasComment);  // found by the look-ahead, which needs the key
  EXPECT_TRUE(cipher.lastPreserve);
  EXPECT_EQ(Walk(r), (std::vector<int>{BlockType::Sub, BlockType::File, 0x70, BlockType::End}));
  EXPECT_STREQ(r.fileEntry.name, "secret.txt");
  EXPECT_EQ(r.fileEntry.packedSize, 20);
  EXPECT_TRUE(ui.ErrorLines().empty());
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

// With read key 0x11 against 0x5C, the decrypted headers fail their checks. The archive is closed,
// the last line names the path with the wrong-password hint, DamagedData is recorded and no
// further header can be fetched.
TEST_F(DamagedHeaders, EncryptedHeadersWithAWrongKey) {
  XorHeaders cipher(0x5C);
  cipher.readKey = 0x11;
  ReaderOptions options;
  options.headerKeys = &cipher;
  ArchiveReader r(&options);
  ASSERT_TRUE(Open(r, EncryptedArchive(cipher, 29)));
  EXPECT_FALSE(cipher.lastPreserve);
  EXPECT_FALSE(r.hasComment);
  EXPECT_FALSE(r.IsOpen());
  EXPECT_TRUE(r.brokenHeader);
  std::vector<std::string> lines = ui.ErrorLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "CRC failed in the encrypted file " + path_ + " (wrong password ?)");
  EXPECT_EQ(RecordedExitCode(), ExitCode::DamagedData);
  EXPECT_EQ(r.FetchHeader(), 0u);
}

// A refused key ends the process from within RecognizeArchive with status 255, caught as
// ProcessEnded; the archive is then closed and Cancelled is recorded.
TEST_F(DamagedHeaders, RefusedHeaderPasswordEndsTheProcess) {
  XorHeaders cipher(0x5C);
  cipher.refuse = true;
  ReaderOptions options;
  options.headerKeys = &cipher;
  ArchiveReader r(&options);
  Save(EncryptedArchive(cipher, 36));
  ASSERT_TRUE(r.Open(path_.c_str(), nullptr));
  try {
    r.RecognizeArchive(false);
    FAIL() << "the refused password did not end the process";
  } catch (const ProcessEnded& e) {
    EXPECT_EQ(e.status, 255);
  }
  EXPECT_FALSE(r.IsOpen());
  EXPECT_EQ(RecordedExitCode(), ExitCode::Cancelled);
}

TEST_F(DamagedHeaders, EncryptedEndWithReservedSpaceMayEndInZeros) {
  XorHeaders cipher(0x5C);
  cipher.readKey = 0x5C;
  ArchiveWriter w;
  w.AddMarker();
  MainHeaderSpec m;
  m.flags = MainFlag::HeadersEncrypted;
  w.AddMainHeader(m);
  // Salt, then one unit whose last 7 stored bytes are zeros; the rest
  // decrypts to an end block with reserved space and a check that fails.
  const uint8_t salt[kSaltSize] = {0x20, 0, 0, 0, 0, 0, 0, 0};
  w.AddBytes(salt, sizeof salt);
  // The key EncryptUnits uses for this salt: key_ plus the salt's first byte.
  const uint8_t k = 0x5C + 0x20;
  // The nine encrypted bytes are the two check bytes, the end type, two flag bytes with
  // ReservedSpace, a header size of 7 in two bytes, and two more bytes. The seven bytes left over
  // stay zero without the xor.
  uint8_t unit[16] = {
      0xAA ^ k, 0xBB ^ k, BlockType::End ^ k, EndFlag::ReservedSpace ^ k, 0 ^ k, 7 ^ k, 0 ^ k,
      0 ^ k,    0 ^ k};
  w.AddBytes(unit, sizeof unit);

  for (bool zeros : {true, false}) {
    ui.lines.clear();
    ResetErrorState();
    std::vector<uint8_t> bytes = w.Bytes();
    // A last byte of 1 makes the unit's tail non-zero, so the header is refused, the archive
    // closed and DamagedData recorded.
    if (!zeros) bytes.back() = 1;
    ArchiveWriter file;
    file.AddBytes(bytes);
    ReaderOptions options;
    options.headerKeys = &cipher;
    ArchiveReader r(&options);
    ASSERT_TRUE(Open(r, file));
    EXPECT_EQ(r.FetchHeader(), zeros ? 7u : 0u);
    EXPECT_EQ(r.IsOpen(), zeros);
    EXPECT_EQ(RecordedExitCode(), zeros ? ExitCode::Ok : ExitCode::DamagedData);
  }
}

// The fixed seed makes each run see the same damage. Each of the 200 rounds per sample changes one
// to four random bytes and, one time in four, cuts the file to a random shorter length, possibly
// 0; archives the reader does not recognize are skipped. Every fetched block must end after it
// starts, fewer than 1000 blocks may come out, and the process must never end.
TEST_F(DamagedHeaders, RandomDamageNeverStallsTheWalk) {
  XorHeaders cipher(0x33);
  cipher.readKey = 0x33;
  std::vector<std::vector<uint8_t>> samples;
  {
    // The plain sample has 9 bytes before the marker, the solid flag, a comment with extra data, a
    // file with salt, extended time, large sizes and a Unicode name, and a file whose name holds a
    // zero byte and has trailing bytes. It ends with a block of another type and the end block;
    // the second sample is the encrypted archive.
    ArchiveWriter w = Start(MainFlag::SolidArchive, 9);
    EntrySpec cmt = Sub("CMT", {1, 2, 3});
    cmt.extraData = {4, 5};
    w.AddEntry(cmt);
    EntrySpec f = File("dir/file.txt", {9, 8, 7, 6});
    f.flags =
        EntryFlag::HasSalt | EntryFlag::HasExtTime | EntryFlag::LargeSizes | EntryFlag::UnicodeName;
    ExtTimeSpec t;
    t.records[0] = {true, 0, true, 3, 0x102030};
    t.records[2] = {true, 77, false, 2, 0x405000};
    f.extTime = BuildExtTime(t);
    w.AddEntry(f);
    EntrySpec packed = File(std::string("a\0\x01\x02\x03", 5), {1});
    packed.flags = EntryFlag::UnicodeName | EntryFlag::CommentFollows;
    packed.trailing = {1, 2, 3};
    w.AddEntry(packed);
    BlockSpec other;
    other.type = 0x70;
    other.flags = kHasDataSize;
    other.data = {1, 2};
    w.AddBlock(other);
    w.AddEnd({});
    samples.push_back(w.Bytes());
  }
  samples.push_back(EncryptedArchive(cipher, 36).Bytes());

  std::mt19937 random(12345);
  for (const auto& sample : samples) {
    for (int round = 0; round < 200; ++round) {
      std::vector<uint8_t> bytes = sample;
      int changes = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < changes; ++i) {
        bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
      }
      if (random() % 4 == 0) bytes.resize(random() % bytes.size());
      ArchiveWriter damaged;
      damaged.AddBytes(bytes);
      Save(damaged);
      ResetErrorState();
      ReaderOptions options;
      options.headerKeys = &cipher;
      ArchiveReader r(&options);
      ASSERT_TRUE(r.Open(path_.c_str(), nullptr));
      int blocks = 0;
      try {
        if (!r.RecognizeArchive(true)) continue;
        while (r.FetchHeader() != 0) {
          ASSERT_GT(r.nextBlockStart, r.blockStart);
          ASSERT_LT(++blocks, 1000) << "round " << round;
          r.SkipToNextBlock();
        }
      } catch (const ProcessEnded& e) {
        FAIL() << "round " << round << " ended the process with " << e.status << " next "
               << r.nextBlockStart;
      }
    }
  }
}

}  // namespace
}  // namespace zeq::test
