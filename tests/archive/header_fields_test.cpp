/*
 * Builds small archives in memory with ArchiveWriter and checks what ArchiveReader decodes from
 * them: main, file, sub-block, end and other block headers, sizes, names, attributes and extended
 * times. Each test opens the bytes with the fixture's Open, then steps through them with
 * FetchHeader and SkipToNextBlock or searches with FindBlockOfType and FindSubBlock. It compares
 * reader fields, the recorded exit code and the error lines. Offsets in the checks take the 7-byte
 * marker followed by the 13-byte main header, so the first block after them starts at 20.
 */
#include <cstring>

#include "archive_fixture.h"
#include "base/messages.h"

namespace zeq::test {
namespace {

using HeaderFields = ArchiveTest;

// 2004-05-06 07:08:10 as a DOS date and time.
constexpr uint32_t kDos = (24u << 25) | (5u << 21) | (6u << 16) | (7u << 11) | (8u << 5) | 5u;

TEST_F(HeaderFields, FileHeaderFieldsAreReadAndTheWalkReachesTheEnd) {
  ArchiveWriter w = Start();
  EntrySpec e = File("dir/readme.txt", {1, 2, 3, 4, 5});
  e.flags = EntryFlag::HasSalt | EntryFlag::SolidEntry | EntryFlag::HasVersion;
  e.unpackedSize = 12345;
  e.creatorOs = 2;
  e.dataCrc = 0xDEADBEEF;
  e.dosTime = kDos;
  e.needVersion = 36;
  e.method = 0x33;
  e.attributes = kAttrArchive | kAttrReadOnly;
  for (int i = 0; i < 8; ++i) e.salt[i] = static_cast<uint8_t>(0xA0 + i);
  w.AddEntry(e);
  w.AddEnd({});

  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  // The archive starts at byte 0, with nothing before the marker.
  EXPECT_EQ(r.startOffset, 0u);
  ASSERT_NE(r.FetchHeader(), 0u);
  const FileEntry& f = r.fileEntry;
  EXPECT_EQ(r.currentType, BlockType::File);
  EXPECT_EQ(f.blockType, BlockType::File);
  EXPECT_EQ(f.flags, e.flags);
  // 32 fixed bytes, plus the 14-byte name "dir/readme.txt", plus the 8-byte salt, give 54.
  EXPECT_EQ(f.headerSize, 32 + 14 + 8);
  EXPECT_EQ(f.packedLow, 5u);
  EXPECT_EQ(f.packedSize, 5);
  EXPECT_EQ(f.unpackedSize, 12345);
  EXPECT_EQ(f.creatorOs, 2);
  EXPECT_EQ(f.dataCrc, 0xDEADBEEFu);
  EXPECT_EQ(f.dosTime, kDos);
  EXPECT_EQ(f.needVersion, 36);
  EXPECT_EQ(f.method, 0x33);
  EXPECT_EQ(f.nameLength, 14);
  // The stored slash comes back as a backslash in the narrow name, and the wide name stays empty.
  EXPECT_STREQ(f.name, "dir\\readme.txt");
  EXPECT_EQ(f.wideName[0], 0);
  EXPECT_EQ(f.attributes, kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(0, std::memcmp(f.salt, e.salt, 8));
  EXPECT_FALSE(f.IsFolder());
  EXPECT_EQ(f.mtime.year, 2004);
  EXPECT_EQ(f.mtime.month, 5);
  EXPECT_EQ(f.mtime.day, 6);
  EXPECT_EQ(f.mtime.hour, 7);
  EXPECT_EQ(f.mtime.minute, 8);
  EXPECT_EQ(f.mtime.second, 10);
  EXPECT_EQ(f.ctime.year, 0);
  EXPECT_EQ(f.atime.year, 0);
  EXPECT_EQ(f.archivedTime.year, 0);
  // The check computed over the header equals the stored one, so the header reads as intact.
  EXPECT_EQ(r.lastHeaderCheck, f.storedCheck);
  // The entry begins after the 7 marker bytes and the 13-byte main header. The next block follows
  // its 54-byte header and 5 data bytes: 20 + 54 + 5 = 79.
  EXPECT_EQ(r.blockStart, 7 + 13);
  EXPECT_EQ(r.nextBlockStart, 7 + 13 + f.headerSize + 5);

  r.SkipToNextBlock();
  // FetchHeader returns the size of the header it read: 7 for an end block with no flags, and 0
  // once nothing more can be read.
  EXPECT_EQ(r.FetchHeader(), 7u);
  EXPECT_EQ(r.currentType, BlockType::End);
  r.SkipToNextBlock();
  EXPECT_EQ(r.FetchHeader(), 0u);
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
  EXPECT_TRUE(ui.ErrorLines().empty());
  EXPECT_FALSE(r.brokenHeader);
}

TEST_F(HeaderFields, MainHeaderFlagsSetTheArchiveWideState) {
  struct Case {
    uint16_t flags;
    bool volume, solid, comment;
  };
  // Only the volume and solid bits change the reader's booleans. Every flag value, meaningful or
  // not, is still kept as stored in mainHeader.flags.
  const Case cases[] = {
      {0, false, false, false},
      {MainFlag::VolumeArchive, true, false, false},
      {MainFlag::SolidArchive, false, true, false},
      {MainFlag::VolumeArchive | MainFlag::SolidArchive | MainFlag::NumberBeforeExtension, true,
       true, false},
      {0x4000 | 0x0004, false, false, false},  // bits without meaning
  };
  for (const Case& c : cases) {
    ArchiveWriter w = Start(c.flags);
    w.AddEnd({});
    ArchiveReader r;
    ASSERT_TRUE(Open(r, w)) << c.flags;
    EXPECT_EQ(r.volume, c.volume) << c.flags;
    EXPECT_EQ(r.solid, c.solid) << c.flags;
    EXPECT_EQ(r.hasComment, c.comment) << c.flags;
    EXPECT_FALSE(r.headersEncrypted);
    EXPECT_EQ(r.mainHeader.flags, c.flags);
    EXPECT_EQ(r.mainHeader.headerSize, 13);
  }
}

TEST_F(HeaderFields, MainHeaderReservedFieldsAndEncryptVersion) {
  ArchiveWriter w;
  w.AddMarker();
  MainHeaderSpec m;
  m.flags = MainFlag::HasEncryptVersion;
  m.reserved16 = 0x1234;
  m.reserved32 = 0x89ABCDEF;
  m.encryptVersion = 36;
  w.AddMainHeader(m);
  w.AddEnd({});
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  // 13 fixed bytes plus the one encryption-version byte present under HasEncryptVersion.
  EXPECT_EQ(r.mainHeader.headerSize, 14);
  EXPECT_EQ(r.mainHeader.reserved16, 0x1234);
  EXPECT_EQ(r.mainHeader.reserved32, 0x89ABCDEFu);
  EXPECT_EQ(r.mainHeader.encryptVersion, 36);
  EXPECT_EQ(Walk(r), std::vector<int>{BlockType::End});
}

TEST_F(HeaderFields, EncryptVersionAboveNewestIsRefusedWithAWarning) {
  ArchiveWriter w;
  w.AddMarker();
  MainHeaderSpec m;
  m.flags = MainFlag::HasEncryptVersion;
  m.encryptVersion = 37;
  w.AddMainHeader(m);
  w.AddEnd({});
  ArchiveReader r;
  // Version 37 is one above the 36 accepted in the test before, so opening fails, a warning is
  // recorded and the reader stays closed.
  EXPECT_FALSE(Open(r, w));
  EXPECT_EQ(RecordedExitCode(), ExitCode::Warning);
  EXPECT_EQ(ui.ErrorLines(),
            std::vector<std::string>{"The archive is either in unknown format or damaged"});
  EXPECT_FALSE(r.IsOpen());
}

TEST_F(HeaderFields, OldCommentMainHeaderIsCheckedOverItsFirst13Bytes) {
  ArchiveWriter w;
  w.AddMarker();
  MainHeaderSpec m;
  // The version byte would be the comment's first byte: it is taken as 0.
  m.flags = MainFlag::OldComment | MainFlag::HasEncryptVersion;
  m.encryptVersion = 99;
  m.oldComment = {0x11, 0x22, 0x75, 0x00, 0x00, 0x0D, 0x00, 'x', 'y', 'z'};
  w.AddMainHeader(m);
  w.AddEntry(File("a.txt", {7}));
  w.AddEnd({});
  // Damage inside the old comment is not covered by the main header's check.
  std::vector<uint8_t> bytes = w.Bytes();
  // Offset 7 + 13 is where the version byte would sit, so +9 lands inside the ten old-comment
  // bytes. That is past the 13 bytes the main header's check covers, so the open below still
  // succeeds.
  bytes[7 + 13 + 9] ^= 0xFF;
  ArchiveWriter damaged;
  damaged.AddBytes(bytes);

  ArchiveReader r;
  ASSERT_TRUE(Open(r, damaged));
  EXPECT_EQ(r.mainHeader.headerSize, 13 + 1 + 10);
  // Read as given, 99 would be above the newest version and be refused like 37 above. The open
  // succeeding shows it is not read as a version.
  EXPECT_EQ(r.mainHeader.encryptVersion, 0);
  EXPECT_TRUE(r.hasComment);
  EXPECT_EQ(Walk(r), (std::vector<int>{BlockType::File, BlockType::End}));
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

TEST_F(HeaderFields, UnrecordedSizeAndLargeSizes) {
  struct Case {
    uint16_t flags;
    uint64_t packed, unpacked;
    uint32_t wantUnpackedLow, wantUnpackedHigh;
    int64_t wantPacked, wantUnpacked;
  };
  // Each case decodes as low + high·2^32. Without LargeSizes, a low half of 0xFFFFFFFF becomes low
  // 0 and high 0x7FFFFFFF, the value for an unrecorded size. With LargeSizes, the same low half
  // and high 0 give the plain size 0xFFFFFFFF. 0x500000010 splits into low 0x10 and high 5, and
  // loses the 5 when no high field is written.
  const Case cases[] = {
      // An unpacked size of 0xFFFFFFFF without high fields is not recorded.
      {0, 3, 0xFFFFFFFFu, 0, 0x7FFFFFFFu, 3, int64_t{0x7FFFFFFF} << 32},
      // With high fields it is an ordinary size.
      {EntryFlag::LargeSizes, 3, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 3, 0xFFFFFFFF},
      {EntryFlag::LargeSizes, 3, 0x0000000500000010u, 0x10, 5, 3, 0x0000000500000010},
      {0, 3, 0x0000000500000010u, 0x10, 0, 3, 0x10},  // high half not stored
  };
  for (const Case& c : cases) {
    ArchiveWriter w = Start();
    EntrySpec e = File("big", {1, 2, 3});
    e.flags = c.flags;
    e.packedSize = c.packed;
    e.unpackedSize = c.unpacked;
    w.AddEntry(e);
    w.AddEnd({});
    ArchiveReader r;
    ASSERT_TRUE(Open(r, w));
    ASSERT_NE(r.FetchHeader(), 0u);
    EXPECT_EQ(r.fileEntry.unpackedLow, c.wantUnpackedLow) << c.unpacked;
    EXPECT_EQ(r.fileEntry.unpackedHigh, c.wantUnpackedHigh) << c.unpacked;
    EXPECT_EQ(r.fileEntry.packedSize, c.wantPacked);
    EXPECT_EQ(r.fileEntry.unpackedSize, c.wantUnpacked);
    EXPECT_STREQ(r.fileEntry.name, "big");
    r.SkipToNextBlock();
    EXPECT_EQ(r.FetchHeader(), 7u);
    EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
  }
}

TEST_F(HeaderFields, LargePackedSizeLeadsBeyondTheEndOfTheFile) {
  ArchiveWriter w = Start();
  EntrySpec e = File("huge", {1, 2, 3});
  e.flags = EntryFlag::LargeSizes;
  e.packedSize = (uint64_t{1} << 32) + 3;
  w.AddEntry(e);
  w.AddEnd({});
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  // 44 = 32 fixed bytes, 8 bytes of high size fields and the 4-byte name. The packed size of 2^32
  // + 3 then points far past the few bytes written, so the next fetch runs off the end of the
  // file.
  ASSERT_EQ(r.FetchHeader(), 40u + 4);
  EXPECT_EQ(r.fileEntry.packedHigh, 1u);
  EXPECT_EQ(r.fileEntry.packedSize, (int64_t{1} << 32) + 3);
  EXPECT_EQ(r.nextBlockStart, 20 + 44 + (int64_t{1} << 32) + 3);
  r.SkipToNextBlock();
  EXPECT_EQ(r.FetchHeader(), 0u);
  EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{"Unexpected end of archive"});
  EXPECT_EQ(RecordedExitCode(), ExitCode::Warning);
}

TEST_F(HeaderFields, ExtendedTimeExamples) {
  // mtime group 15: present, one more second, three fraction bytes 1 2 3;
  // ctime group 9: present, a DOS time, one byte 0x80; the rest absent.
  const uint32_t ctimeDos =
      (30u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  // The flag word is little-endian 0xF900: its top nibble is the mtime group 15 and the next
  // nibble the ctime group 9. mtime stores no DOS time, so its three fraction bytes follow at
  // once; ctime's four DOS bytes and its one fraction byte come after.
  std::vector<uint8_t> ext = {0x00, 0xF9, 1, 2, 3};
  for (int i = 0; i < 4; ++i) ext.push_back(static_cast<uint8_t>(ctimeDos >> (8 * i)));
  ext.push_back(0x80);

  ExtTimeSpec spec;
  // Record fields are: present, DOS time, plus one second, fraction byte count, 24-bit fraction.
  // mtime's DOS time is 0 because the reader takes it from the header.
  spec.records[0] = {true, 0, true, 3, 3 * 65536 + 2 * 256 + 1};
  spec.records[1] = {true, ctimeDos, false, 1, 128u * 65536};
  EXPECT_EQ(BuildExtTime(spec), ext);

  ArchiveWriter w = Start();
  EntrySpec e = File("timed");
  e.flags = EntryFlag::HasExtTime;
  e.dosTime = kDos;
  e.extTime = ext;
  w.AddEntry(e);
  w.AddEnd({});
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  ASSERT_NE(r.FetchHeader(), 0u);
  const FileEntry& f = r.fileEntry;
  EXPECT_EQ(f.mtime.year, 2004);
  EXPECT_EQ(f.mtime.minute, 8);
  // The header's 10 seconds plus the extra second.
  EXPECT_EQ(f.mtime.second, 11);
  // Bytes 1, 2 and 3 are read low byte first: 3·65536 + 2·256 + 1 = 197121.
  EXPECT_EQ(f.mtime.fraction, 3 * 65536 + 2 * 256 + 1);
  EXPECT_EQ(f.ctime.year, 2010);
  EXPECT_EQ(f.ctime.month, 12);
  EXPECT_EQ(f.ctime.day, 31);
  EXPECT_EQ(f.ctime.hour, 23);
  EXPECT_EQ(f.ctime.minute, 59);
  // ctime's DOS seconds field of 29 counts two-second steps, giving 58.
  EXPECT_EQ(f.ctime.second, 58);
  // A single fraction byte of 0x80 lands in the top byte of the 24-bit fraction: 0x80·65536 =
  // 8388608.
  EXPECT_EQ(f.ctime.fraction, 8388608);
  EXPECT_EQ(f.atime.year, 0);
  EXPECT_EQ(f.archivedTime.year, 0);
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

TEST_F(HeaderFields, ExtendedTimeMasks) {
  struct Case {
    ExtTimeSpec spec;
    int32_t wantSecond[4];
    int32_t wantFraction[4];
    bool set[4];
  };
  // 1990-01-02 03:04:20 for every record that carries its own DOS time. mtime instead starts from
  // the header time set below, 2004-01-01 00:00:10.
  const uint32_t dos = (10u << 25) | (1u << 21) | (2u << 16) | (3u << 11) | (4u << 5) | 10u;
  auto rec = [&](bool plusOne, uint8_t n, uint32_t fraction) {
    return ExtTimeRecord{true, dos, plusOne, n, fraction};
  };
  // Every fraction is zero below the bytes its count keeps, so it reads back unchanged. Plus-one
  // records read one second later, 20 becoming 21.
  Case cases[] = {
      // mtime present without extras keeps the header's time.
      {{{rec(false, 0, 0)}}, {10, 0, 0, 0}, {0, 0, 0, 0}, {true, false, false, false}},
      // every record, every fraction width
      {{{rec(false, 1, 0xAB0000), rec(true, 2, 0x123400), rec(false, 3, 0x654321),
         rec(true, 0, 0)}},
       {10, 21, 20, 21},
       {0xAB0000, 0x123400, 0x654321, 0},
       {true, true, true, true}},
      // archivedTime only
      {{{{}, {}, {}, rec(false, 2, 0xFFFF00)}},
       {10, 0, 0, 20},
       {0, 0, 0, 0xFFFF00},
       {true, false, false, true}},
  };
  for (const Case& c : cases) {
    ArchiveWriter w = Start();
    EntrySpec e = File("t");
    e.flags = EntryFlag::HasExtTime | EntryFlag::HasSalt;
    e.dosTime = (24u << 25) | (1u << 21) | (1u << 16) | 5u;
    e.extTime = BuildExtTime(c.spec);
    w.AddEntry(e);
    w.AddEnd({});
    ArchiveReader r;
    ASSERT_TRUE(Open(r, w));
    ASSERT_NE(r.FetchHeader(), 0u);
    const TimeFields* got[4] = {&r.fileEntry.mtime, &r.fileEntry.ctime, &r.fileEntry.atime,
                                &r.fileEntry.archivedTime};
    for (int i = 0; i < 4; ++i) {
      // A year of 0 marks a time the entry does not carry. mtime is set in every case here, even
      // when its record is absent, because it comes from the header's DOS time.
      EXPECT_EQ(got[i]->year != 0, c.set[i]) << i;
      if (!c.set[i]) continue;
      EXPECT_EQ(got[i]->second, c.wantSecond[i]) << i;
      EXPECT_EQ(got[i]->fraction, c.wantFraction[i]) << i;
      EXPECT_EQ(got[i]->year, i == 0 ? 2004 : 1990) << i;
    }
    EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
  }
}

TEST_F(HeaderFields, CommentFollowsLimitsTheCheckToTheFields) {
  for (bool follows : {true, false}) {
    ArchiveWriter w = Start();
    EntrySpec e = File("c.txt", {9, 9});
    e.flags = EntryFlag::HasSalt | (follows ? EntryFlag::CommentFollows : 0);
    e.trailing = {'t', 'a', 'i', 'l'};
    w.AddEntry(e);
    w.AddEnd({});
    // Damage the bytes after the fields.
    std::vector<uint8_t> bytes = w.Bytes();
    // 20 for the marker and main header, then 32 fixed bytes, the 5-byte name and the 8-byte salt.
    // The four trailing bytes start at this offset, and the flip hits the second of them.
    size_t tail = 20 + 32 + 5 + 8;
    bytes[tail + 1] ^= 0x5A;
    ArchiveWriter damaged;
    damaged.AddBytes(bytes);

    ui.lines.clear();
    ResetErrorState();
    ArchiveReader r;
    ASSERT_TRUE(Open(r, damaged));
    // The returned header size includes the 4 trailing bytes: 32 + 5 + 8 + 4 = 49.
    ASSERT_EQ(r.FetchHeader(), 32u + 5 + 8 + 4);
    EXPECT_NE(r.lastHeaderCheck, r.fileEntry.storedCheck);  // the whole header differs
    // With CommentFollows, the check that decides the error covers only the fields, so damage
    // after them raises nothing. Without the flag, the same damage is reported and the exit code
    // becomes Warning.
    if (follows) {
      EXPECT_TRUE(ui.ErrorLines().empty());
      EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
    } else {
      EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{"The file \"c.txt\" header is corrupt"});
      EXPECT_EQ(RecordedExitCode(), ExitCode::Warning);
    }
    r.SkipToNextBlock();
    // Either way, the walk goes on to the end block.
    EXPECT_EQ(r.FetchHeader(), 7u);
    EXPECT_EQ(r.currentType, BlockType::End);
  }
}

TEST_F(HeaderFields, NamesAndEntryFixes) {
  struct Case {
    std::string field;
    uint16_t flags;
    uint8_t creatorOs, needVersion;
    uint32_t attributes;
    const char* wantName;
    std::u16string wantWide;
    bool wantFolder;
    uint32_t wantAttributes;
    bool wantUnicodeFlag;
  };
  // With needVersion 15 the directory attribute alone makes a folder; with 20 it does not. For the
  // creators in the unix and udir rows, the attributes are replaced when the header is fetched.
  // Creator 3 keeps its raw value here.
  const Case cases[] = {
      {"", 0, 2, 29, kAttrArchive, "", u"", false, kAttrArchive, false},
      {"a/b/c", 0, 2, 29, kAttrArchive, "a\\b\\c", u"", false, kAttrArchive, false},
      // An old version's folder attribute makes the entry a folder.
      {"old", 0, 0, 15, kAttrDirectory, "old", u"", true, kAttrDirectory, false},
      {"new", 0, 0, 20, kAttrDirectory, "new", u"", false, kAttrDirectory, false},
      // Entries from systems without Windows attributes.
      {"unix", 0, 6, 29, 0x81A4, "unix", u"", false, kAttrArchive, false},
      {"udir", EntryFlag::DirectoryMask, 7, 29, 0x41ED, "udir", u"", true, kAttrDirectory, false},
      {"mac", 0, 3, 29, 0x81A4, "mac", u"", false, 0x81A4, false},
      // A UTF-8 name field (no zero byte); its narrow form is the code page's.
      {"d/\xC3\xA9t\xC3\xA9", EntryFlag::UnicodeName, 2, 29, kAttrArchive, nullptr,
       u"d\\\u00E9t\u00E9", false, kAttrArchive, true},
  };
  for (const Case& c : cases) {
    ArchiveWriter w = Start();
    EntrySpec e = File(c.field);
    e.flags = c.flags;
    e.creatorOs = c.creatorOs;
    e.needVersion = c.needVersion;
    e.attributes = c.attributes;
    w.AddEntry(e);
    w.AddEnd({});
    ArchiveReader r;
    ASSERT_TRUE(Open(r, w));
    ASSERT_NE(r.FetchHeader(), 0u);
    // The narrow form of the UTF-8 row depends on the code page, so for that row only the wide
    // name is compared.
    if (c.wantName != nullptr) {
      EXPECT_STREQ(r.fileEntry.name, c.wantName);
    }
    EXPECT_EQ(std::u16string(r.fileEntry.wideName), c.wantWide) << c.field;
    EXPECT_EQ(r.fileEntry.IsFolder(), c.wantFolder) << c.field;
    EXPECT_EQ(r.fileEntry.attributes, c.wantAttributes) << c.field;
    EXPECT_EQ(r.fileEntry.Has(EntryFlag::UnicodeName), c.wantUnicodeFlag) << c.field;
    EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
  }
}

TEST_F(HeaderFields, NormalizeAttributesForOtherSystems) {
  struct Case {
    uint8_t creatorOs;
    uint16_t flags;
    uint32_t attributes, want;
  };
  // Creator 2's attributes stay as stored. For creators 3 and 5, a file gets kAttrArchive and a
  // DirectoryMask entry gets kAttrDirectory, whatever was stored.
  const Case cases[] = {
      {2, 0, 0x21, 0x21},
      {3, 0, 0x81A4, kAttrArchive},
      {3, EntryFlag::DirectoryMask, 0x41ED, kAttrDirectory},
      {5, 0, 0x1, kAttrArchive},
  };
  for (const Case& c : cases) {
    ArchiveWriter w = Start();
    EntrySpec e = File("n");
    e.creatorOs = c.creatorOs;
    e.flags = c.flags;
    e.attributes = c.attributes;
    w.AddEntry(e);
    w.AddEnd({});
    ArchiveReader r;
    ASSERT_TRUE(Open(r, w));
    ASSERT_NE(r.FetchHeader(), 0u);
    r.NormalizeAttributes();
    EXPECT_EQ(r.fileEntry.attributes, c.want) << int{c.creatorOs};
  }
}

TEST_F(HeaderFields, LongNameFieldsAreCut) {
  ArchiveWriter w = Start();
  w.AddEntry(File(std::string(1500, 'n')));
  EntrySpec salted = File(std::string(5000, 'x'));
  salted.flags = EntryFlag::HasSalt;
  salted.salt[0] = 0x77;
  salted.salt[7] = 0x88;
  w.AddEntry(salted);
  w.AddEnd({});
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  ASSERT_NE(r.FetchHeader(), 0u);
  // Over-long names are cut to 1023 characters. nameLength keeps the field's full length, 5000 for
  // the second entry.
  EXPECT_EQ(std::strlen(r.fileEntry.name), 1023u);
  r.SkipToNextBlock();
  ASSERT_NE(r.FetchHeader(), 0u);
  EXPECT_EQ(r.fileEntry.nameLength, 5000);
  EXPECT_EQ(std::strlen(r.fileEntry.name), 1023u);
  // The salt follows the whole name field, not the part of it that was kept.
  EXPECT_EQ(r.fileEntry.salt[0], 0x77);
  EXPECT_EQ(r.fileEntry.salt[7], 0x88);
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
  r.SkipToNextBlock();
  EXPECT_EQ(r.FetchHeader(), 7u);
}

TEST_F(HeaderFields, SubBlockDataAndSalt) {
  ArchiveWriter w = Start();
  EntrySpec acl = Sub("ACL", {1, 2, 3, 4});
  acl.extraData = {'d', 'a', 't', 'a'};
  acl.flags = EntryFlag::HasSalt;
  acl.salt[3] = 0x33;
  acl.needVersion = 36;
  acl.attributes = 1;
  w.AddEntry(acl);
  EntrySpec plain = Sub("STM", {5});
  w.AddEntry(plain);
  w.AddEnd({});
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  ASSERT_NE(r.FetchHeader(), 0u);
  EXPECT_EQ(r.currentType, BlockType::Sub);
  EXPECT_STREQ(r.subEntry.name, "ACL");
  EXPECT_EQ(r.subEntry.extraData, (std::vector<uint8_t>{'d', 'a', 't', 'a'}));
  EXPECT_EQ(r.subEntry.salt[3], 0x33);
  EXPECT_EQ(r.subEntry.packedSize, 4);
  EXPECT_EQ(r.subEntry.attributes, 1u);
  // A sub-block's header check is computed and stored like a file entry's, and the two agree here.
  EXPECT_EQ(r.lastHeaderCheck, r.subEntry.storedCheck);
  r.SkipToNextBlock();
  ASSERT_NE(r.FetchHeader(), 0u);
  EXPECT_STREQ(r.subEntry.name, "STM");
  // No data bytes in this one: the previous data stays.
  EXPECT_EQ(r.subEntry.extraData, (std::vector<uint8_t>{'d', 'a', 't', 'a'}));
  r.SkipToNextBlock();
  EXPECT_EQ(r.FetchHeader(), 7u);
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

TEST_F(HeaderFields, SubBlockWithLargeSizesKeepsOnlyItsData) {
  ArchiveWriter w = Start();
  EntrySpec s = Sub("STM", {1});
  s.flags = EntryFlag::LargeSizes;
  s.extraData = {':', 's'};
  w.AddEntry(s);
  w.AddEnd({});
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  ASSERT_NE(r.FetchHeader(), 0u);
  // The 8 bytes of high size fields are not taken into the data; only the two data bytes come
  // back.
  EXPECT_EQ(r.subEntry.extraData, (std::vector<uint8_t>{':', 's'}));
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

TEST_F(HeaderFields, OtherBlocksAreSkippedByTheirDataSize) {
  ArchiveWriter w = Start();
  BlockSpec withData;
  withData.type = 0x77;
  withData.flags = kHasDataSize;
  withData.body = {1, 2, 3};
  withData.data = std::vector<uint8_t>(100, 0xEE);
  w.AddBlock(withData);
  BlockSpec auth;
  auth.type = BlockType::Authenticity;
  auth.body = {4, 5, 6, 7, 8, 9};
  w.AddBlock(auth);
  BlockSpec oldComment;  // only its fixed part is loaded
  oldComment.type = BlockType::OldComment;
  oldComment.body = {0, 0, 0, 0, 0, 0, 'c', 'o', 'm', 'm', 'e', 'n', 't'};
  w.AddBlock(oldComment);
  w.AddEntry(File("f", {1}));
  EndSpec end;
  end.flags = EndFlag::HasArchiveCrc | EndFlag::HasVolumeNumber | EndFlag::MoreVolumes;
  end.archiveCrc = 0xCAFEBABE;
  end.volumeNumber = 3;
  w.AddEnd(end);
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  std::vector<uint32_t> sizes;
  std::vector<int> types;
  while (uint32_t size = r.FetchHeader()) {
    sizes.push_back(size);
    types.push_back(r.currentType);
    r.SkipToNextBlock();
  }
  EXPECT_EQ(types, (std::vector<int>{0x77, BlockType::Authenticity, BlockType::OldComment,
                                     BlockType::File, BlockType::End}));
  // FetchHeader reports 14 for the 0x77 block, whose 100 data bytes are skipped through its data
  // size without being counted. It reports 13 each for the authenticity and old-comment blocks and
  // 33 for the file (32 fixed bytes plus a one-byte name). The end block with its CRC and
  // volume-number fields gives 13.
  EXPECT_EQ(sizes, (std::vector<uint32_t>{14, 13, 13, 33, 13}));
  EXPECT_EQ(r.endHeader.flags, end.flags);
  EXPECT_EQ(r.endHeader.archiveCrc, 0xCAFEBABEu);
  EXPECT_EQ(r.endHeader.volumeNumber, 3);
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

TEST_F(HeaderFields, FindBlockOfTypeAndFindSubBlock) {
  ArchiveWriter w = Start();
  w.AddEntry(Sub("CMTX"));
  w.AddEntry(File("one", {1, 2}));
  w.AddEntry(Sub("CMT", {3}));
  w.AddEntry(File("two", {4}));
  w.AddEnd({});
  w.AddEntry(File("after-end"));
  w.AddEntry(Sub("ACL"));
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  // Right after Open, nextBlockStart is the first block after the main header; seeking back to it
  // restarts each search from there.
  const int64_t first = r.nextBlockStart;

  // Both searches return the found header's size, or 0 when nothing matches.
  ASSERT_NE(r.FindBlockOfType(BlockType::File), 0u);
  EXPECT_STREQ(r.fileEntry.name, "one");
  r.SkipToNextBlock();
  ASSERT_NE(r.FindSubBlock("CMT"), 0u);
  EXPECT_STREQ(r.subEntry.name, "CMT");
  r.SkipToNextBlock();
  ASSERT_NE(r.FindBlockOfType(BlockType::File), 0u);
  EXPECT_STREQ(r.fileEntry.name, "two");
  r.SkipToNextBlock();
  // Blocks after the end of the archive are not looked at.
  EXPECT_EQ(r.FindBlockOfType(BlockType::File), 0u);
  // The search stops on the end block and leaves it as the current block.
  EXPECT_EQ(r.currentType, BlockType::End);

  r.Seek(first);
  // From the start, a search for End returns its 7-byte header. ACL lies after the end block, so
  // it is never reached.
  EXPECT_EQ(r.FindBlockOfType(BlockType::End), 7u);
  r.Seek(first);
  EXPECT_EQ(r.FindSubBlock("ACL"), 0u);
  r.Seek(first);
  // "CM" matches neither "CMTX" nor "CMT": a sub-block's name must match in full.
  EXPECT_EQ(r.FindSubBlock("CM"), 0u);
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

TEST_F(HeaderFields, FindBlockOfTypeStopsAtTheEndOfTheFileWithoutEndBlock) {
  ArchiveWriter w = Start();
  // 300 sub-blocks named "0X", "1X" and so on, with no end block, so the search can only stop at
  // the end of the file.
  for (int i = 0; i < 300; ++i) w.AddEntry(Sub(std::to_string(i).append("X")));
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  EXPECT_EQ(r.FindBlockOfType(BlockType::File), 0u);
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
  // Running out of file this way adds no error line and leaves the exit code Ok.
  EXPECT_TRUE(ui.ErrorLines().empty());
}

TEST_F(HeaderFields, CommentLookAhead) {
  struct Case {
    std::vector<std::string> order;  // "S:name" sub-block, "F" file
    bool want;
  };
  // hasComment needs a sub-block named exactly CMT among the sub-blocks before the first other
  // block. A later CMT, a CMTX or no blocks at all leave it false.
  const Case cases[] = {
      {{"S:CMT", "F"}, true},   {{"S:ACL", "S:CMT", "F"}, true},
      {{"F", "S:CMT"}, false},  // only sub-blocks before the first other block count
      {{"S:CMTX", "F"}, false}, {{}, false},
  };
  for (const Case& c : cases) {
    ArchiveWriter w = Start();
    for (const std::string& item : c.order) {
      w.AddEntry(item == "F" ? File("f", {1}) : Sub(item.substr(2), {2}));
    }
    w.AddEnd({});
    ArchiveReader r;
    ASSERT_TRUE(Open(r, w));
    EXPECT_EQ(r.hasComment, c.want) << c.order.size();
    // The look-ahead leaves the reader at the block after the main header.
    EXPECT_EQ(r.blockStart, 7);
    EXPECT_EQ(r.nextBlockStart, 20);
    ASSERT_NE(r.FetchHeader(), 0u);
    EXPECT_EQ(r.blockStart, 20);
  }
}

}  // namespace
}  // namespace zeq::test
