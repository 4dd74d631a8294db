// Sub-blocks after extracted files: the stream path rules, the descriptor
// check, the dispatch by name, and what the extraction does with "ACL" and
// "STM" data on this system (NTFS streams and descriptors under Windows,
// extended attributes on Linux).
#include <string>
#include <vector>

#include "base/dir_scan.h"
#include "crypto/password_key.h"
#include "extract/file_sub_blocks.h"
#include "extract/ntfs_security.h"
#include "extract/ntfs_stream.h"
#include "extract/stream_attribute.h"
#include "extract_fixture.h"
#include "file/disk_file.h"
#include "platform/file_metadata.h"
#include "platform/fs.h"
#include "zeqpack/lib/crypto/archive_encryption.h"
#include "zeqpack/lib/subblocks/file_sub_block.h"

namespace zeq::test {
namespace {

using Lines = std::vector<std::string>;

// Encodes each UTF-16 unit as two bytes, low byte first: u":s" gives {':', 0, 's', 0}, the same
// layout as the hand-written byte cases below.
std::vector<uint8_t> NameBytes(const std::u16string& name) {
  std::vector<uint8_t> out;
  for (char16_t c : name) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

// Runs FormStreamPath into a buffer of kStreamPathCapacity units and returns the path only when
// the result is Formed, otherwise an empty string; the optional result pointer lets a caller tell
// a too-long path from a bad name.
std::u16string Formed(const std::u16string& file, const std::vector<uint8_t>& bytes,
                      StreamPathResult* result = nullptr) {
  char16_t out[kStreamPathCapacity];
  StreamPathResult r = FormStreamPath(file.c_str(), bytes.data(), bytes.size(), out);
  if (result != nullptr) *result = r;
  // Building the string from out reads up to its first zero unit, so a formed path has to end with
  // one inside the buffer.
  return r == StreamPathResult::Formed ? std::u16string(out) : u"";
}

// A one-character file gets ".\\" in front, so "a:s" is not taken for a stream on drive A; longer
// names are joined as they are. A trailing odd byte is dropped: {':', 0, 0xE9, 0, 'x'} gives the
// two units ':' and U+00E9, and the 'x' is ignored.
TEST(StreamPath, OneCharacterNamesAndOddByteCounts) {
  struct Case {
    std::u16string file;
    std::vector<uint8_t> stored;
    std::u16string path;
  } cases[] = {
      {u"a", NameBytes(u":s"), u".\\a:s"},
      {u"ab", NameBytes(u":s"), u"ab:s"},
      {u"dir\\a", NameBytes(u":Zone.Identifier:$DATA"), u"dir\\a:Zone.Identifier:$DATA"},
      // An odd last byte is no whole unit.
      {u"a", {':', 0, 's', 0, 't'}, u".\\a:s"},
      {u"ab", {':', 0, 0xE9, 0, 'x'}, u"ab:\u00E9"},
  };
  // The failure message narrows each unit to a char, which reads right only for ASCII file names.
  for (const Case& c : cases) {
    EXPECT_EQ(Formed(c.file, c.stored), c.path) << std::string(c.file.begin(), c.file.end());
  }
}

TEST(StreamPath, TheWholePathStaysBelow1026Units) {
  // ".\a" counts three units: 3 + 1022 = 1025 fits, 1026 does not.
  struct Case {
    std::u16string file;
    size_t nameUnits;  // the colon included
    StreamPathResult result;
  } cases[] = {
      {u"a", 1022, StreamPathResult::Formed},
      {u"a", 1023, StreamPathResult::TooLong},
      {std::u16string(1000, u'f'), 25, StreamPathResult::Formed},
      {std::u16string(1000, u'f'), 26, StreamPathResult::TooLong},
      {std::u16string(1023, u'f'), 2, StreamPathResult::Formed},
      {std::u16string(1023, u'f'), 3, StreamPathResult::TooLong},
  };
  // With a 1000-unit file, 1000 + 25 = 1025 is formed and 26 reaches 1026; with 1023 units, 2 fits
  // and 3 does not.
  for (const Case& c : cases) {
    // The name is a colon plus nameUnits - 1 letters, so nameUnits counts the colon: 1022 gives
    // ":" followed by 1021 'n'.
    std::u16string name = u":" + std::u16string(c.nameUnits - 1, u'n');
    StreamPathResult r;
    std::u16string path = Formed(c.file, NameBytes(name), &r);
    EXPECT_EQ(r, c.result) << c.file.size() << " + " << c.nameUnits;
    if (r == StreamPathResult::Formed) {
      // The expected length adds the name to the file name as written, which counts three units
      // for a single character because of the ".\\" prefix.
      EXPECT_EQ(path.size(), (c.file.size() == 1 ? 3 : c.file.size()) + c.nameUnits);
    }
  }
}

// Every case fails one rule: no leading colon ("s", "\\x"), nothing after the colon, an empty name
// before the type ("::$DATA"), a path separator, an embedded zero unit, or no name at all.
TEST(StreamPath, NamesThatReachBeyondTheFileAreRefused) {
  for (const std::u16string& bad :
       {std::u16string(u"s"), std::u16string(u":"), std::u16string(u"::$DATA"),
        std::u16string(u":..\\evil"), std::u16string(u":a/b"), std::u16string(u"\\x"),
        std::u16string(u":a\0b", 4), std::u16string()}) {
    StreamPathResult r;
    Formed(u"file.txt", NameBytes(bad), &r);
    EXPECT_EQ(r, StreamPathResult::BadName) << std::string(bad.begin(), bad.end());
  }
}

// Off NTFS a stream becomes a "user." attribute: a trailing ":$DATA" is dropped in either case,
// and any other second colon, a missing leading colon, an empty name or a slash is refused.
TEST(StreamPath, AttributeNamesOnSystemsWithoutStreams) {
  struct Case {
    std::u16string stored;
    const char* attribute;  // null: refused
  } cases[] = {
      {u":comment", "user.comment"},
      {u":Zone.Identifier:$DATA", "user.Zone.Identifier"},
      {u":x:$data", "user.x"},
      {u":a:b", nullptr},
      {u":a:$DATA:$DATA", nullptr},
      {u"comment", nullptr},
      {u":", nullptr},
      {u"::$DATA", nullptr},
      {u":a/b", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = NameBytes(c.stored);
    std::string attribute;
    bool ok = StreamAttributeName(bytes.data(), bytes.size(), attribute);
    EXPECT_EQ(ok, c.attribute != nullptr) << std::string(c.stored.begin(), c.stored.end());
    // The attribute name is compared only when a name is expected, so a refused case never
    // compares against a null pointer.
    if (ok && c.attribute != nullptr) {
      EXPECT_EQ(attribute, c.attribute);
    }
  }
}

// Owner S-1-5-32-544, group S-1-5-18, and a discretionary list granting
// everyone (S-1-1-0) full access: 76 bytes, self-relative.
std::vector<uint8_t> Descriptor() {
  return {
      1, 0, 0x04, 0x80, 20,   0,    0,    0,    36, 0, 0, 0, 0,    0, 0, 0, 48, 0, 0, 0,  // header
      1, 2, 0,    0,    0,    0,    0,    5,    32, 0, 0, 0, 0x20, 2, 0, 0,               // owner
      1, 1, 0,    0,    0,    0,    0,    5,    18, 0, 0, 0,                              // group
      2, 0, 28,   0,    1,    0,    0,    0,  // list header
      0, 0, 20,   0,    0xFF, 0x01, 0x1F, 0x00, 1,  1, 0, 0, 0,    0, 0, 1, 0,  0, 0, 0,
  };
}

// Each case takes a fresh copy of Descriptor(), changes it as its label says, and checks whether
// SecurityDescriptorFits still accepts it; a part marked absent is not checked at all, as the
// third case shows.
TEST(SecurityDescriptor, OnlyDescriptorsThatHoldTheirPartsAreApplied) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
    bool fits;
  } cases[] = {
      {"as built", [](std::vector<uint8_t>&) {}, true},
      {"no owner, no group", [](std::vector<uint8_t>& d) { d[4] = d[8] = 0; }, true},
      {"list not present: its offset is not used",
       [](std::vector<uint8_t>& d) {
         d[2] = 0;
         d[16] = 200;
       },
       true},
      {"cut inside the list", [](std::vector<uint8_t>& d) { d.resize(75); }, false},
      {"shorter than its header", [](std::vector<uint8_t>& d) { d.resize(19); }, false},
      {"not self-relative", [](std::vector<uint8_t>& d) { d[3] = 0; }, false},
      {"owner past the end", [](std::vector<uint8_t>& d) { d[4] = 72; }, false},
      {"owner claims more sub-authorities", [](std::vector<uint8_t>& d) { d[21] = 15; }, false},
      {"list claims more bytes", [](std::vector<uint8_t>& d) { d[50] = 29; }, false},
      {"list shorter than its header", [](std::vector<uint8_t>& d) { d[50] = 4; }, false},
      {"system list past the end",
       [](std::vector<uint8_t>& d) {
         d[2] |= 0x10;
         d[12] = 0xFF;
         d[13] = 0xFF;
       },
       false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> d = Descriptor();
    // The copy is made inside the loop, so each change is tested alone and none carry into the
    // next case.
    c.spoil(d);
    EXPECT_EQ(SecurityDescriptorFits(d.data(), d.size()), c.fits) << c.what;
  }
  // A null pointer with zero length is refused.
  EXPECT_FALSE(SecurityDescriptorFits(nullptr, 0));
}

class FileSubBlocksTest : public ExtractTest {
 protected:
  void SetUp() override {
    ExtractTest::SetUp();
    // The stream attribute warning is reset for every test, so a warning given in one test does
    // not silence the next.
    ResetStreamAttributeWarning();
  }
  void TearDown() override {
    // The key cache is wiped before the base teardown, so a key made from a password in one test
    // is not left for the next.
    WipeKeyCache();
    ExtractTest::TearDown();
  }

  // Builds a sub-block entry of the given kind with the UTF-16 name bytes and data, at the given
  // level and without a cipher; a build failure is recorded, but e is still returned.
  static EntrySpec Block(const char* kind, const std::u16string& streamName,
                         const std::string& data, int level = 0) {
    EntrySpec e;
    EXPECT_TRUE(MakeFileSubBlock(kind, NameBytes(streamName), {data.begin(), data.end()}, level, {},
                                 nullptr, e));
    return e;
  }
  static EntrySpec Stream(const std::u16string& name, const std::string& data, int level = 0) {
    return Block(kStreamSubBlock, name, data, level);
  }
  static EntrySpec Security() {
    std::vector<uint8_t> d = Descriptor();
    // The descriptor block carries an empty name.
    return Block(kSecuritySubBlock, u"", std::string(d.begin(), d.end()));
  }

  // Runs one extraction over archive_ with the given masks and password; passwordPrompt is null,
  // so a wrong password is never asked for again. A job that ends the process throws ProcessEnded
  // and its status is returned; otherwise the code comes from RecordedExitCode.
  int RunWith(bool restoreSecurity, const char* password = "",
              std::vector<std::string> masks = {"*"}) {
    ExtractOptions options;
    for (const auto& m : masks) options.fileMasks.AddName(m.c_str());
    options.archiveNames.AddName(archive_.c_str());
    options.restoreSecurity = restoreSecurity;
    // snprintf cuts an overlong password to the buffer size and always ends it with a zero.
    std::snprintf(options.password, sizeof options.password, "%s", password);
    try {
      auto job = std::make_unique<ExtractJob>();
      job->passwordPrompt = nullptr;
      job->RunCommand(options);
    } catch (const ProcessEnded& end) {
      return end.status;
    }
    return static_cast<int>(RecordedExitCode());
  }

  // The stream's contents as this system keeps them; "<none>" when absent.
  static std::string StreamOf(const std::string& file, const std::string& name) {
    // On NTFS the stream is opened as "file:name", with ".\\" in front of a one-character name,
    // and then again with ":$DATA" added; elsewhere the value of the "user." attribute is read.
    if (os::HasNtfsData()) {
      // A name stored with its type opens the same stream without it on
      // NTFS, not where the system has no streams (Wine).
      std::string path = (file.size() == 1 ? ".\\" : "") + file + ":" + name;
      DiskFile f;
      if (!f.Open(path.c_str(), nullptr) && !f.Open((path + ":$DATA").c_str(), nullptr)) {
        return "<none>";
      }
      std::string out(static_cast<size_t>(f.Length()), '\0');
      // An empty stream is not read.
      if (!out.empty()) f.Read(out.data(), out.size());
      return out;
    }
    std::vector<uint8_t> value;
    if (!os::GetExtendedAttribute(file.c_str(), ("user." + name).c_str(), value, nullptr)) {
      return "<none>";
    }
    return std::string(value.begin(), value.end());
  }

  // Where the system keeps streams here: NTFS streams (when the system can
  // make them) or extended attributes of the test folder's file system.
  bool StreamsKept() {
    // Writes a probe file and tries to make the stream "probe:s", or to set "user.probe" where
    // there are no NTFS streams; the answer decides whether stream tests are skipped.
    if (os::HasNtfsData()) {
      Write("probe", "p");
      DiskFile f;
      return f.Create("probe:s", nullptr) && f.Close();
    }
    Write("probe", "p");
    std::string reason;
    return os::SetExtendedAttribute("probe", nullptr, "user.probe", "v", 1, &reason) ==
           os::AttributeResult::Set;
  }
};

// GTEST_SKIP returns from the function it is written in, so this is a macro that expands in the
// test body rather than a helper call.
#define SKIP_WITHOUT_STREAMS()                                                                   \
  if (!StreamsKept()) {                                                                          \
    GTEST_SKIP() << (os::HasNtfsData() ? "this system makes no alternate data streams"           \
                                       : "the test folder's file system keeps no user extended " \
                                         "attributes");                                          \
  }

TEST_F(FileSubBlocksTest, StreamsAndDescriptorFollowTheirFileOrFolder) {
  SKIP_WITHOUT_STREAMS();
  EntrySpec other = Stream(u":x", "never read");
  // The unknown kind name "XYZ" has to be passed over: its flipped CRC would fail any check of its
  // data, so a clean run shows it was never read.
  other.name = "XYZ";
  other.dataCrc ^= 1;
  SaveEntries({File("a.txt", "contents"), Stream(u":note", "hello"),
               Stream(u":Zone.Identifier:$DATA", std::string(3000, 'z'), 3), Security(), other,
               Folder("dir"), Stream(u":d", "folder data")});
  int code = RunWith(true);
  // A system may refuse the descriptor (the account cannot give the owner).
  EXPECT_TRUE(code == 0 || (os::HasNtfsData() && code == 1)) << code;
  EXPECT_EQ(ui.ErrorLines(), Lines{});
  EXPECT_EQ(Read("a.txt"), "contents");
  EXPECT_EQ(StreamOf("a.txt", "note"), "hello");
  EXPECT_EQ(StreamOf("a.txt", "Zone.Identifier"), std::string(3000, 'z'));
  EXPECT_EQ(StreamOf("dir", "d"), "folder data");
  EXPECT_EQ(StreamOf("a.txt", "x"), "<none>");
}

TEST_F(FileSubBlocksTest, DamagedDataIsReportedSilentlyAsDamagedAndTheFileStays) {
  // The same layout runs once with a damaged stream and once with a damaged descriptor.
  for (const char* kind : {"STM", "ACL"}) {
    EntrySpec bad = std::string(kind) == "STM" ? Stream(u":note", "hello") : Security();
    bad.dataCrc ^= 1;
    SaveEntries({File("a.txt", "contents"), bad, File("b.txt", "after")});
    // The error state is reset so the second kind's exit code is not left over from the first run.
    ResetErrorState();
    EXPECT_EQ(RunWith(true), 3) << kind;
    // Sub-block reports have no text.
    EXPECT_EQ(ui.ErrorLines(), Lines{}) << kind;
    EXPECT_EQ(Read("a.txt"), "contents") << kind;
    EXPECT_EQ(Read("b.txt"), "after") << kind;
    EXPECT_EQ(StreamOf("a.txt", "note"), "<none>") << kind;
    // Both outputs are removed so the next kind extracts into the same clean folder.
    fs::remove("a.txt");
    fs::remove("b.txt");
  }
}

TEST_F(FileSubBlocksTest, DescriptorsAreLeftAloneUnlessAsked) {
  // With restoreSecurity off, the descriptor block is not checked, so its bad CRC still gives exit
  // 0.
  EntrySpec bad = Security();
  bad.dataCrc ^= 1;
  SaveEntries({File("a.txt", "contents"), bad});
  EXPECT_EQ(RunWith(false), 0);
}

TEST_F(FileSubBlocksTest, SubBlocksOfASkippedFileAreIgnored) {
  EntrySpec bad = Stream(u":note", "hello");
  bad.dataCrc ^= 1;
  SaveEntries({File("a.txt", "contents"), bad, File("b.txt", "b")});
  // Only b.txt is selected, so a.txt's damaged stream is never checked and the run ends with 0.
  EXPECT_EQ(RunWith(true, "", {"b.txt"}), 0);
  EXPECT_FALSE(fs::exists("a.txt"));
}

TEST_F(FileSubBlocksTest, StreamNamesThatLeaveTheFileAreDamagedData) {
  // Both names are refused when the path is formed; each counts as damaged data (3), with no text
  // and nothing written beside or above the file.
  SaveEntries({File("a.txt", "contents"), Stream(u":..\\..\\evil", "x"), Stream(u"::$DATA", "y")});
  EXPECT_EQ(RunWith(true), 3);
  EXPECT_EQ(ui.ErrorLines(), Lines{});
  EXPECT_EQ(Read("a.txt"), "contents");
  EXPECT_FALSE(fs::exists(root_ / "evil"));
}

TEST_F(FileSubBlocksTest, ReadOnlyFileKeepsItsAttributeAndTimes) {
  SKIP_WITHOUT_STREAMS();
  // The stream is written after the file's own data; the checks below show that the read-only flag
  // and the stored write time still hold afterwards.
  EntrySpec file = File("a", "contents", 0x21);
  SaveEntries({file, Stream(u":note", "hello")});
  EXPECT_EQ(RunWith(true), 0);
  EXPECT_EQ(StreamOf("a", "note"), "hello");
  EXPECT_NE(os::GetAttributes("a", nullptr) & os::kAttrReadOnly, 0u);
  FoundFile found;
  ASSERT_TRUE(FindOneFile("a", nullptr, found));
  // 2005-06-15 12:30:20 local, as the entry says.
  EXPECT_EQ(found.lastWriteTime.year, 2005);
  EXPECT_EQ(found.lastWriteTime.hour, 12);
  EXPECT_EQ(found.lastWriteTime.minute, 30);
  EXPECT_EQ(found.lastWriteTime.second, 20);
  // Where the system has no streams (Wine) the stream is a file "a:note",
  // a name the clean-up would take for drive A.
  if (os::HasNtfsData()) os::RemoveFile(".\\a:note", nullptr);
}

TEST_F(FileSubBlocksTest, StreamsOfAnEncryptedFileTakeItsPassword) {
  SKIP_WITHOUT_STREAMS();
  EncryptionOptions encryption;
  encryption.password = "pw";
  EntryCipher cipher(encryption);
  EntrySpec file = File("a.txt", "contents");
  ASSERT_TRUE(cipher.BeginEntry(file));
  // "contents" is 8 bytes; the data is grown to the padded size before those 8 bytes are encrypted
  // in place.
  file.data.resize(CipherPadded(8));
  cipher.EncryptPadded(file.data.data(), 8);
  EntrySpec stream;
  ASSERT_TRUE(
      MakeFileSubBlock(kStreamSubBlock, NameBytes(u":note"), {'h', 'i'}, 3, {}, &cipher, stream));
  SaveEntries({file, stream});
  EXPECT_EQ(RunWith(true, "pw"), 0);
  EXPECT_EQ(StreamOf("a.txt", "note"), "hi");

  fs::remove("a.txt");
  ResetErrorState();
  // With the wrong password the file fails its check and is not left behind, and the run ends with
  // 3.
  EXPECT_EQ(RunWith(true, "wrong"), 3);
  EXPECT_FALSE(fs::exists("a.txt"));
}

TEST_F(FileSubBlocksTest, TheLongestStreamPathIsRefusedAsDamaged) {
  if (!os::HasNtfsData()) GTEST_SKIP() << "the path limit belongs to NTFS streams";
  // "a" becomes ".\a": with 1023 units of name the path reaches 1026.
  SaveEntries({File("a", "contents"), Stream(u":" + std::u16string(1022, u'n'), "x")});
  // A path that reaches the limit counts as damaged data, with no text, and the file itself stays.
  EXPECT_EQ(RunWith(true), 3);
  EXPECT_EQ(ui.ErrorLines(), Lines{});
  EXPECT_EQ(Read("a"), "contents");
}

TEST_F(FileSubBlocksTest, RefusedAttributesWarnOncePerRun) {
  if (os::HasNtfsData()) GTEST_SKIP() << "extended attributes stand in for streams off NTFS";
  SKIP_WITHOUT_STREAMS();
  // Longer than any attribute name Linux keeps, and larger than any value.
  const std::u16string longName = u":" + std::u16string(300, u'n');
  // Two streams are refused for their name length and one for its value size, yet one error line
  // is expected: the warning is given once per run, and the run ends with 1.
  SaveEntries({File("a.txt", "a"), Stream(longName, "x"), File("b.txt", "b"), Stream(longName, "y"),
               File("c.txt", "c"), Stream(u":big", std::string(kMaxAttributeValue + 1, 'b'), 3)});
  EXPECT_EQ(RunWith(true), 1);
  Lines lines = ui.ErrorLines();
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 checks that the line starts with this text.
  EXPECT_EQ(lines[0].rfind("Cannot set the extended attribute user.nnn", 0), 0u) << lines[0];
  EXPECT_EQ(Read("c.txt"), "c");
  EXPECT_EQ(StreamOf("c.txt", "big"), "<none>");

  // A damaged value too large to keep is still checked.
  EntrySpec big = Stream(u":big", std::string(kMaxAttributeValue + 1, 'b'), 3);
  // The same oversized value, now with a flipped CRC: it is still checked, so the run ends with 3
  // and not just a warning.
  big.dataCrc ^= 1;
  SaveEntries({File("c.txt", "c"), big});
  fs::remove("c.txt");
  ResetErrorState();
  EXPECT_EQ(RunWith(true), 3);
}

}  // namespace
}  // namespace zeq::test
