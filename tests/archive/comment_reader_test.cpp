/*
 * Tests ReadComment, which takes the archive comment from a "CMT" sub-block ahead of the first
 * file, on archives built by ArchiveWriter. The cases cover stored and packed forms, unreadable or
 * unsupported ones, misplaced and old-form comments, UTF-16 data and the wide output. The archiver
 * side, PrepareComment and CommentSubBlock, is checked through the same reads, and
 * ReadSubBlockData is checked writing a named sub-block into a file. CommentCase::ReadFrom opens
 * the saved archive, reads the comment, requires the reader's position to be unchanged and returns
 * the read flag, the text and the recorded exit code.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/comment_reader.h"
#include "archive_fixture.h"
#include "crypto/crc32.h"
#include "file/disk_file.h"
#include "zeqpack/lib/archive/comment_block.h"

namespace zeq::test {
namespace {

using Comments = ArchiveTest;

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// Takes Count bytes, so zero bytes inside are kept and an empty array gives "".
std::string Text(const DynArray<uint8_t>& a) {
  return std::string(reinterpret_cast<const char*>(a.Items()), static_cast<size_t>(a.Count()));
}

// A stored "CMT" sub-block with the data's CRC.
EntrySpec StoredComment(const std::vector<uint8_t>& data, uint32_t attributes = 0) {
  EntrySpec e;
  e.type = BlockType::Sub;
  e.name = "CMT";
  e.attributes = attributes;
  e.unpackedSize = data.size();
  // The CRC is taken over the data, so the block reads as valid until a case spoils it.
  e.dataCrc = Crc32Of(data.data(), data.size());
  e.data = data;
  return e;
}

const std::string kScript =
    "Title=Demo setup\r\nPath=.\\Tools\r\nSilent=1\r\n"
    "Text\r\n{\r\nThis installer puts the tools into a folder of their own.\r\n"
    "This installer puts the tools into a folder of their own.\r\n}\r\n";

struct Outcome {
  bool read = false;
  std::string text;
  ExitCode code = ExitCode::Ok;
};

class CommentCase : public Comments {
 protected:
  Outcome ReadFrom(const ArchiveWriter& w) {
    // Cleared first, so the code returned is the one this read recorded.
    ResetErrorState();
    ArchiveReader r;
    EXPECT_TRUE(Open(r, w));
    int64_t before = r.Tell();
    DynArray<uint8_t> text;
    Outcome o;
    o.read = ReadComment(r, text, nullptr);
    EXPECT_EQ(r.Tell(), before) << "the reader's position moved";
    o.text = Text(text);
    o.code = RecordedExitCode();
    return o;
  }
};

TEST_F(CommentCase, StoredAndCompressedCommentsGiveTheSameText) {
  // Level 0 gives a stored block and the other levels a packed one; each must read back as the
  // same text with no code.
  for (int level : {0, 1, 3, 5}) {
    CommentText c;
    ASSERT_TRUE(PrepareComment(Bytes(kScript), false, c));
    EntrySpec sub = CommentSubBlock(c, level);
    EXPECT_EQ(sub.method == kMethodStored, level == 0) << level;
    ArchiveWriter w = Start();
    w.AddEntry(sub);
    w.AddEntry(File("a.txt", Bytes("payload")));
    w.AddEnd({});
    Outcome o = ReadFrom(w);
    EXPECT_TRUE(o.read) << level;
    EXPECT_EQ(o.text, kScript) << level;
    EXPECT_EQ(o.code, ExitCode::Ok) << level;
  }
}

// Each case spoils a valid stored comment. CRC mismatches record DamagedData. A needVersion of 37,
// methods just below and just above the accepted range, encryption without a password and empty
// data are refused without a code, and none of them shows a box or a line.
TEST_F(CommentCase, UnreadableCommentsGiveNoTextAndTheirExitCode) {
  struct Case {
    const char* what;
    void (*spoil)(EntrySpec&);
    ExitCode code;
  } cases[] = {
      {"bad data CRC", [](EntrySpec& e) { e.dataCrc ^= 1; }, ExitCode::DamagedData},
      {"needVersion 37", [](EntrySpec& e) { e.needVersion = 37; }, ExitCode::Ok},
      {"method below stored", [](EntrySpec& e) { e.method = 0x2F; }, ExitCode::Ok},
      {"method above 0x35", [](EntrySpec& e) { e.method = 0x36; }, ExitCode::Ok},
      // No password is known: no text and no question.
      {"encrypted", [](EntrySpec& e) { e.flags |= EntryFlag::Encrypted; }, ExitCode::Ok},
      {"empty", [](EntrySpec& e) { e = StoredComment({}); }, ExitCode::Ok},
      // Damaged compressed data is caught by the CRC.
      {"damaged packed data",
       [](EntrySpec& e) {
         // Packs the script at level 3, then flips every third byte from offset 4, so the packed
         // data no longer matches its CRC.
         CommentText c;
         PrepareComment(Bytes(kScript), false, c);
         e = CommentSubBlock(c, 3);
         for (size_t i = 4; i < e.data.size(); i += 3) e.data[i] ^= 0x5A;
       },
       ExitCode::DamagedData},
  };
  for (const auto& c : cases) {
    EntrySpec e = StoredComment(Bytes(kScript));
    c.spoil(e);
    ArchiveWriter w = Start();
    w.AddEntry(e);
    w.AddEnd({});
    Outcome o = ReadFrom(w);
    EXPECT_FALSE(o.read) << c.what;
    EXPECT_EQ(o.text, "") << c.what;
    EXPECT_EQ(o.code, c.code) << c.what;
    EXPECT_EQ(ui.boxes.size(), 0u) << c.what;
    // The reports have no text: nothing is shown.
    EXPECT_TRUE(ui.lines.empty()) << c.what << ": " << (ui.lines.empty() ? "" : ui.lines[0].text);
  }
}

// A comment after the first file is not the archive comment, and an archive without any comment
// gives nothing.
TEST_F(CommentCase, OnlyACommentBeforeTheFirstFileIsTheArchiveComment) {
  ArchiveWriter w = Start();
  w.AddEntry(File("a.txt", Bytes("payload")));
  w.AddEntry(StoredComment(Bytes("Silent=1")));
  w.AddEnd({});
  EXPECT_FALSE(ReadFrom(w).read);

  ArchiveWriter none = Start();
  none.AddEntry(File("a.txt", Bytes("payload")));
  none.AddEnd({});
  EXPECT_FALSE(ReadFrom(none).read);

  // Other sub-blocks may come first.
  ArchiveWriter later = Start();
  later.AddEntry(Sub("XYZ", Bytes("other")));
  later.AddEntry(StoredComment(Bytes("Silent=1")));
  later.AddEnd({});
  EXPECT_EQ(ReadFrom(later).text, "Silent=1");
}

// Both the main header's old comment and the old comment block carry a script, yet ReadComment
// returns no text.
TEST_F(CommentCase, OldFormCommentGivesNoScript) {
  ArchiveWriter w;
  w.AddMarker();
  MainHeaderSpec main;
  main.flags = MainFlag::OldComment;
  main.oldComment = Bytes("Silent=1");
  w.AddMainHeader(main);
  // The old form's own comment block after the main header.
  BlockSpec old;
  old.type = BlockType::OldComment;
  old.body = {8, 0, 0, 0, 0, 0};
  old.data = Bytes("Silent=1");
  w.AddBlock(old);
  w.AddEntry(File("a.txt", Bytes("payload")));
  w.AddEnd({});
  Outcome o = ReadFrom(w);
  EXPECT_FALSE(o.read);
  EXPECT_EQ(o.text, "");
}

// The whole sub-block written byte by byte: a UTF-16 comment of 5 bytes
// ("Hi" and an odd byte), with every field at its offset.
std::vector<uint8_t> HandMadeUtf16Comment() {
  // The header check is the CRC-32 of everything after the first two bytes, with its low 16 bits
  // stored little-endian at offsets 0 and 1. The data follows the header and is not counted in the
  // header size of 35.
  const std::vector<uint8_t> data = {'H', 0, 'i', 0, '!'};
  uint32_t crc = Crc32Of(data.data(), data.size());
  std::vector<uint8_t> h = {
      0,
      0,     // header check, filled below
      0x7A,  // sub-block
      0x00,
      0x80,  // flags: none besides the long-block bit the writer sets
      35,
      0,  // header size: 32 + name 3
      5,
      0,
      0,
      0,  // packed size
      5,
      0,
      0,
      0,  // unpacked size
      2,  // creator: Windows
      uint8_t(crc),
      uint8_t(crc >> 8),
      uint8_t(crc >> 16),
      uint8_t(crc >> 24),
      0,
      0,
      0x21,
      0x30,  // DOS time
      20,    // needVersion
      0x30,  // stored
      3,
      0,  // name length
      1,
      0,
      0,
      0,  // attributes: bit 0, UTF-16
      'C',
      'M',
      'T',
  };
  // Computed once every field is set; only its low two bytes are kept.
  uint32_t check = Crc32Of(h.data() + 2, h.size() - 2);
  h[0] = uint8_t(check);
  h[1] = uint8_t(check >> 8);
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

// Five bytes make two UTF-16 units and one leftover byte, which is dropped: the narrow text is
// "Hi" and the wide form has 2 units.
TEST_F(CommentCase, Utf16CommentOfOddLengthDropsTheLastByte) {
  ArchiveWriter w = Start();
  w.AddBytes(HandMadeUtf16Comment());
  w.AddEnd({});
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  DynArray<uint8_t> text;
  DynArray<char16_t> wide;
  ASSERT_TRUE(ReadComment(r, text, &wide));
  EXPECT_EQ(Text(text), "Hi");
  ASSERT_EQ(wide.Count(), 2);
  EXPECT_EQ(wide[0], u'H');
  EXPECT_EQ(wide[1], u'i');
}

// The UTF-8 pair C3 A9 is é, so the wide form has one U+00E9 where the narrow text has two bytes.
TEST_F(CommentCase, NarrowCommentGetsItsWideForm) {
  ArchiveWriter w = Start();
  w.AddEntry(StoredComment(Bytes("Title=\xC3\xA9t\xC3\xA9")));
  w.AddEnd({});
  ArchiveReader r;
  ASSERT_TRUE(Open(r, w));
  DynArray<uint8_t> text;
  DynArray<char16_t> wide;
  ASSERT_TRUE(ReadComment(r, text, &wide));
  EXPECT_EQ(Text(text), "Title=\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(std::u16string(wide.Items(), static_cast<size_t>(wide.Count())),
            u"Title=\u00e9t\u00e9");
}

TEST_F(CommentCase, Utf16CommentFromTheArchiverReadsAsTheNarrowText) {
  CommentText c;
  // The 11 characters of "Title=été\r\n" become 22 bytes of UTF-16, and reading them back gives
  // the original UTF-8 text.
  ASSERT_TRUE(PrepareComment(Bytes("Title=\xC3\xA9t\xC3\xA9\r\n"), true, c));
  EXPECT_TRUE(c.utf16);
  EXPECT_EQ(c.bytes.size(), 22u);
  ArchiveWriter w = Start();
  w.AddEntry(CommentSubBlock(c, 0));
  w.AddEnd({});
  EXPECT_EQ(ReadFrom(w).text, "Title=\xC3\xA9t\xC3\xA9\r\n");
}

// The UTF-8 mark EF BB BF is dropped and the text stays narrow; the UTF-16 mark FF FE is dropped
// and sets utf16 even though false was passed.
TEST_F(CommentCase, ArchiverDropsByteOrderMarks) {
  CommentText c;
  ASSERT_TRUE(PrepareComment({0xEF, 0xBB, 0xBF, 'S', 'i'}, false, c));
  EXPECT_EQ(c.bytes, Bytes("Si"));
  EXPECT_FALSE(c.utf16);
  ASSERT_TRUE(PrepareComment({0xFF, 0xFE, 'S', 0, 'i', 0}, false, c));
  EXPECT_EQ(c.bytes, (std::vector<uint8_t>{'S', 0, 'i', 0}));
  EXPECT_TRUE(c.utf16);
}

TEST_F(CommentCase, SubBlockDataGoesIntoAFile) {
  // 100000 bytes cycling through values 0 to 12, written stored and at level 3 under the name STM,
  // must come out of the file byte for byte.
  std::vector<uint8_t> data(100000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7) % 13);
  for (int level : {0, 3}) {
    CommentText c;
    c.bytes = data;
    EntrySpec sub = CommentSubBlock(c, level);
    sub.name = "STM";
    ArchiveWriter w = Start();
    w.AddEntry(sub);
    w.AddEnd({});
    ArchiveReader r;
    ASSERT_TRUE(Open(r, w));
    ASSERT_NE(r.FindSubBlock("STM"), 0u);
    std::string out = (dir_ / "stream.bin").string();
    DiskFile f;
    ASSERT_TRUE(f.Create(out.c_str(), nullptr));
    EXPECT_TRUE(ReadSubBlockData(r, nullptr, &f)) << level;
    // Closed before the file is read back with an ifstream.
    f.Close();
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ(got, data) << level;
  }
}

// A header whose check fails hides the comment, so nothing is read.
TEST_F(CommentCase, DamagedSubBlockHeaderIsNotFound) {
  EntrySpec e = StoredComment(Bytes("Silent=1"));
  e.tweaks.corruptCheck = true;
  ArchiveWriter w = Start();
  w.AddEntry(e);
  w.AddEnd({});
  EXPECT_FALSE(ReadFrom(w).read);
}

}  // namespace
}  // namespace zeq::test
