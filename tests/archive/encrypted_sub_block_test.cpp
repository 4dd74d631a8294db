// Encrypted sub-block data: read with the reader's password, refused
// without one, and caught by its check with a wrong one.
#include <fstream>
#include <string>
#include <vector>

#include "archive/comment_reader.h"
#include "archive/password_prompt.h"
#include "archive_fixture.h"
#include "crypto/crc32.h"
#include "crypto/password_key.h"
#include "support/hex.h"
#include "zeqpack/lib/archive/archive_builder.h"
#include "zeqpack/lib/crypto/archive_encryption.h"
#include "zeqpack/lib/subblocks/file_sub_block.h"

namespace zeq::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

struct Read {
  bool ok = false;
  std::vector<uint8_t> data;
  ExitCode code = ExitCode::Ok;
};

class EncryptedSubBlocks : public ArchiveTest {
 protected:
  void TearDown() override {
    WipeKeyCache();
    ArchiveTest::TearDown();
  }

  // Writes one file and the sub-block after it, then reads the sub-block
  // with `password` (null: none known).
  Read ReadWith(const EntrySpec& sub, const char* password) {
    ResetErrorState();
    ArchiveWriter w = Start();
    w.AddEntry(File("a.txt", Bytes("payload")));
    w.AddEntry(sub);
    w.AddEnd({});
    ReaderOptions options;
    options.password = password;
    ArchiveReader r(&options);
    Read out;
    EXPECT_TRUE(Open(r, w));
    if (r.FindSubBlock(sub.name.c_str()) == 0) return out;
    DynArray<uint8_t> data;
    out.ok = ReadSubBlockData(r, &data, nullptr);
    out.data.assign(data.Items(), data.Items() + data.Count());
    out.code = RecordedExitCode();
    return out;
  }
};

// Worked outside the program: the key and IV of each password are the
// derivation's known answers, the data was encrypted with a standard
// AES-128-CBC over the 21 bytes padded with zeros to 32.
TEST_F(EncryptedSubBlocks, HandWorkedCiphertextsDecrypt) {
  const std::string plain = "stream data, by hand!";
  struct Case {
    const char* what;
    uint8_t version;
    const char* password;
    bool salted;
    const char* cipher;
  } cases[] = {
      // Version 36 hashes the password as given; the salt is the header's.
      {"v36 salted", 36, "password", true,
       "10ebf7d555dd77d987d54e5363dd565e758afd849045a3c14d2da0b17cfb198d"},
      // Version 29 with a password over 32 characters: the older hashing,
      // which changes the seed, gives another key than version 36 would.
      {"v29 long password", 29, "correct horse battery staple 12345", false,
       "bfef748c42a4ee895dfea463c0474e1677538310e782336d40b3c50a4523740a"},
  };
  for (const Case& c : cases) {
    EntrySpec e = Sub("STM", FromHex(c.cipher));
    e.flags = EntryFlag::Encrypted | (c.salted ? EntryFlag::HasSalt : 0);
    for (uint8_t i = 0; i < kSaltSize; ++i) e.salt[i] = static_cast<uint8_t>(i + 1);
    e.needVersion = c.version;
    e.unpackedSize = plain.size();
    e.dataCrc = Crc32Of(plain.data(), plain.size());
    e.extraData = {':', 0, 's', 0};
    Read got = ReadWith(e, c.password);
    EXPECT_TRUE(got.ok) << c.what;
    EXPECT_EQ(std::string(got.data.begin(), got.data.end()), plain) << c.what;
    EXPECT_EQ(got.code, ExitCode::Ok) << c.what;
  }
}

TEST_F(EncryptedSubBlocks, ArchiverSubBlocksReadBackInEveryForm) {
  std::vector<uint8_t> data;
  for (int i = 0; i < 5000; ++i) data.push_back(static_cast<uint8_t>("stream "[i % 7] + i / 700));
  for (int level : {0, 3}) {
    for (uint8_t version : {29, 36}) {
      for (bool salt : {false, true}) {
        EncryptionOptions encryption;
        encryption.password = "a password that is longer than thirty-two characters";
        encryption.version = version;
        encryption.salt = salt;
        EntryCipher cipher(encryption);
        EntrySpec e;
        ASSERT_TRUE(
            MakeFileSubBlock(kStreamSubBlock, {':', 0, 's', 0}, data, level, {}, &cipher, e));
        EXPECT_EQ(e.packedSize.value() % 16, 0u);
        Read got = ReadWith(e, encryption.password.c_str());
        std::string what = "level " + std::to_string(level) + " v" + std::to_string(version) +
                           (salt ? " salt" : "");
        EXPECT_TRUE(got.ok) << what;
        EXPECT_EQ(got.data, data) << what;
        // A wrong password fails the check; it never passes as data.
        Read wrong = ReadWith(e, "another password");
        EXPECT_FALSE(wrong.ok) << what;
        EXPECT_TRUE(wrong.data.empty()) << what;
        EXPECT_EQ(wrong.code, ExitCode::DamagedData) << what;
      }
    }
  }
}

TEST_F(EncryptedSubBlocks, WithoutAPasswordNothingIsReadOrAsked) {
  EncryptionOptions encryption;
  encryption.password = "pw";
  EntryCipher cipher(encryption);
  EntrySpec e;
  ASSERT_TRUE(
      MakeFileSubBlock(kStreamSubBlock, {':', 0, 's', 0}, Bytes("data"), 0, {}, &cipher, e));
  for (const char* none : {static_cast<const char*>(nullptr), ""}) {
    Read got = ReadWith(e, none);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.code, ExitCode::Ok);
    EXPECT_TRUE(ui.lines.empty());
  }
}

class AnswerOnce : public PasswordPrompt {
 public:
  bool AskPassword(const char*, char* password, size_t capacity) override {
    ++asked;
    std::snprintf(password, capacity, "%s", "header secret");
    return true;
  }
  int asked = 0;
};

// Behind encrypted headers the comment is encrypted as well: the answer
// given for the headers opens it, with one question.
TEST_F(EncryptedSubBlocks, CommentBehindEncryptedHeadersTakesTheHeaderPassword) {
  const std::string script = "Title=Hidden\r\nSilent=1\r\n";
  BuildOptions build;
  build.level = 3;
  build.encryption.password = "header secret";
  build.encryption.headers = true;
  ASSERT_TRUE(PrepareComment(Bytes(script), false, build.comment));
  std::filesystem::path source = dir_ / "a.txt";
  { std::ofstream(source) << "payload"; }
  ArchiveBuilder builder(build);
  ASSERT_TRUE(builder.Begin(path_));
  TreeItem item;
  item.sourcePath = source.string();
  item.archiveName = "a.txt";
  item.size = 7;
  ASSERT_TRUE(builder.Add(item));
  ASSERT_TRUE(builder.Finish());

  AnswerOnce prompt;
  SetPasswordPrompt(&prompt);
  ResetErrorState();
  {
    ArchiveReader r;
    ASSERT_TRUE(r.OpenArchive(path_.c_str(), nullptr));
    DynArray<uint8_t> text;
    EXPECT_TRUE(ReadComment(r, text, nullptr));
    EXPECT_EQ(std::string(text.Items(), text.Items() + text.Count()), script);
  }
  SetPasswordPrompt(nullptr);
  EXPECT_EQ(prompt.asked, 1);
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

}  // namespace
}  // namespace zeq::test
