/*
 * Extracts archives whose entries, or whole headers, are encrypted, and checks the exit code, the
 * error lines and what is left on disk for right, wrong, missing and cancelled passwords. Sealed
 * encrypts an entry's data with EntryCipher before the writer stores it. RunWith runs a job the
 * way the fixture's Run does, returning a ProcessEnded status as the exit code, but it also passes
 * a password and an optional prompt. TearDown clears the stop request and the key cache so neither
 * leaks into the next test. Inside one test, ResetErrorState between runs keeps each exit code its
 * own.
 */
#include "archive/password_prompt.h"
#include "base/dialog_state.h"
#include "crypto/password_key.h"
#include "extract_fixture.h"
#include "zeqpack/lib/crypto/archive_encryption.h"

namespace zeq::test {
namespace {

using Lines = std::vector<std::string>;

// Answers from a script; an empty answer is a refusal, and `cancels` makes
// the refusal a Cancel click (a request to stop).
class ScriptedPassword : public PasswordPrompt {
 public:
  // Records each name asked for. An empty answer leaves an empty password and returns false, and
  // it also raises the stop request when `cancels` is set. Otherwise snprintf copies the answer,
  // cut to capacity - 1 characters.
  bool AskPassword(const char* name, char* password, size_t capacity) override {
    asked.push_back(name);
    if (answer.empty()) {
      password[0] = '\0';
      if (cancels) Dialog().stopRequest = 1;
      return false;
    }
    std::snprintf(password, capacity, "%s", answer.c_str());
    return true;
  }
  std::string answer;
  bool cancels = false;
  std::vector<std::string> asked;
};

class EncryptedExtractTest : public ExtractTest {
 protected:
  void TearDown() override {
    Dialog().stopRequest = 0;
    WipeKeyCache();
    ExtractTest::TearDown();
  }

  // Starts from a stored entry whose CRC is that of the plain content. The data is grown to the
  // padded cipher length and encrypted in place, so a wrong key shows up as a CRC failure of the
  // decrypted bytes.
  static EntrySpec Sealed(const std::string& name, const std::string& content,
                          const std::string& password, uint8_t version = 36, bool salt = true) {
    EntrySpec e = File(name, content);
    EncryptionOptions options;
    options.password = password;
    options.version = version;
    options.salt = salt;
    EntryCipher cipher(options);
    EXPECT_TRUE(cipher.BeginEntry(e));
    e.data.resize(CipherPadded(content.size()));
    cipher.EncryptPadded(e.data.data(), content.size());
    return e;
  }

  // Sets no command, unlike Run. The password is copied into the fixed options buffer and cut to
  // fit, and a null prompt means no one can be asked.
  int RunWith(const char* password, PasswordPrompt* prompt) {
    ExtractOptions options;
    options.fileMasks.AddName("*");
    options.archiveNames.AddName(archive_.c_str());
    std::snprintf(options.password, sizeof options.password, "%s", password);
    try {
      auto job = std::make_unique<ExtractJob>();
      job->passwordPrompt = prompt;
      job->RunCommand(options);
    } catch (const ProcessEnded& end) {
      return end.status;
    }
    return static_cast<int>(RecordedExitCode());
  }
};

// Covers both versions, with and without salt, for a short password and one over thirty-two
// characters.
TEST_F(EncryptedExtractTest, RightPasswordInEveryForm) {
  const std::string longPassword = "a password that is longer than thirty-two characters";
  struct Case {
    std::string password;
    uint8_t version;
    bool salt;
  } cases[] = {{"pw", 36, true},
               {"pw", 29, false},
               {longPassword, 29, false},
               {longPassword, 29, true},
               {longPassword, 36, false}};
  for (const Case& c : cases) {
    // 40 bytes: the last cipher block is padded.
    std::string content = "forty bytes of content, not a multiple..";
    SaveEntries({Sealed("a.txt", content, c.password, c.version, c.salt)});
    EXPECT_EQ(RunWith(c.password.c_str(), nullptr), 0) << c.password << int{c.version};
    EXPECT_EQ(Read("a.txt"), content);
    fs::remove("a.txt");
    // The recorded exit code would otherwise carry over into the next case.
    ResetErrorState();
  }
}

// The plain entry after the sealed one is still extracted. The failed entry's output is removed,
// and the run ends with 3.
TEST_F(EncryptedExtractTest, WrongPasswordFailsTheCheckAndLeavesNothing) {
  SaveEntries({Sealed("a.txt", "secret text", "right"), File("plain.txt", "p")});
  EXPECT_EQ(RunWith("wrong", nullptr), 3);
  EXPECT_FALSE(fs::exists("a.txt"));
  EXPECT_EQ(Read("plain.txt"), "p");
  EXPECT_EQ(ui.ErrorLines(), Lines{"CRC failed in the encrypted file a.txt (wrong password ?)"});
}

// Lowering needVersion to 20 makes the reader treat the still-encrypted bytes as plain ones, which
// then fail their CRC.
TEST_F(EncryptedExtractTest, OlderEncryptionIsNotDecryptedAndFailsItsCheck) {
  EntrySpec e = Sealed("old.txt", "older cipher", "pw");
  e.needVersion = 20;
  SaveEntries({e});
  EXPECT_EQ(RunWith("pw", nullptr), 3);
  EXPECT_FALSE(fs::exists("old.txt"));
}

// With no password and no prompt, the sealed entry is refused with its own line and the run ends
// with 1, not 0. The entry before it is extracted anyway.
TEST_F(EncryptedExtractTest, NoPasswordAvailableIsNeverACleanExit) {
  SaveEntries({File("plain.txt", "p"), Sealed("a.txt", "secret", "pw"), File("z.txt", "z")});
  EXPECT_EQ(RunWith("", nullptr), 1);
  EXPECT_EQ(Read("plain.txt"), "p");
  EXPECT_FALSE(fs::exists("a.txt"));
  EXPECT_EQ(ui.ErrorLines(), Lines{"Wrong password for a.txt"});
}

// The refusal raises the stop request, so the run ends with 255 after a single question, asked for
// a.txt.
TEST_F(EncryptedExtractTest, CancelledPromptEndsAsCancelled) {
  SaveEntries({File("plain.txt", "p"), Sealed("a.txt", "secret", "pw")});
  ScriptedPassword prompt;
  prompt.cancels = true;
  EXPECT_EQ(RunWith("", &prompt), 255);
  EXPECT_EQ(prompt.asked, Lines{"a.txt"});
  EXPECT_FALSE(fs::exists("a.txt"));
}

// b.txt is sealed with version 29 and no salt, yet it takes the first answer without a second
// question.
TEST_F(EncryptedExtractTest, PromptIsAskedOnceForAllFiles) {
  SaveEntries({Sealed("a.txt", "one", "pw"), Sealed("b.txt", "two", "pw", 29, false)});
  ScriptedPassword prompt;
  prompt.answer = "pw";
  EXPECT_EQ(RunWith("", &prompt), 0);
  EXPECT_EQ(prompt.asked, Lines{"a.txt"});
  EXPECT_EQ(Read("b.txt"), "two");
}

// The parameter is the encryption version. It is used for the header cipher, the main header's
// encryptVersion and the sealed entry.
class EncryptedHeadersTest : public EncryptedExtractTest,
                             public ::testing::WithParamInterface<uint8_t> {
 protected:
  // The marker and main header are added before SetHeaderEncryptor, so only the headers after them
  // are encrypted. The headers and the entry share one password.
  void SaveSealedHeaders(const std::string& password) {
    EncryptionOptions options;
    options.password = password;
    options.version = GetParam();
    HeaderCipher headers(options);
    ASSERT_TRUE(headers.Begin());
    ArchiveWriter w;
    w.AddMarker();
    MainHeaderSpec main;
    main.flags = MainFlag::HeadersEncrypted | MainFlag::HasEncryptVersion;
    main.encryptVersion = GetParam();
    w.AddMainHeader(main);
    w.SetHeaderEncryptor(&headers);
    w.AddEntry(Folder("dir"));
    w.AddEntry(Sealed("dir\\a.txt", "inside", password, GetParam()));
    w.AddEnd(EndSpec{});
    ASSERT_TRUE(w.WriteToFile(archive_));
  }
};

TEST_P(EncryptedHeadersTest, PasswordFromOptionsOrPrompt) {
  const std::string password = "header password of more than thirty-two letters";
  SaveSealedHeaders(password);
  EXPECT_EQ(RunWith(password.c_str(), nullptr), 0);
  EXPECT_EQ(Read("dir/a.txt"), "inside");
  fs::remove_all("dir");
  ResetErrorState();

  // Asked once, for the archive; the files take the same answer.
  ScriptedPassword prompt;
  prompt.answer = password;
  EXPECT_EQ(RunWith("", &prompt), 0);
  // With encrypted headers no entry name can be read yet, so the one question names the archive.
  EXPECT_EQ(prompt.asked, Lines{archive_});
  EXPECT_EQ(Read("dir/a.txt"), "inside");
}

TEST_P(EncryptedHeadersTest, WrongPasswordOrCancel) {
  SaveSealedHeaders("right");
  // The wrong header password fails on the archive itself, so not even the folder entry is made.
  EXPECT_EQ(RunWith("wrong", nullptr), 3);
  EXPECT_FALSE(fs::exists("dir"));
  EXPECT_EQ(ui.ErrorLines(),
            Lines{"CRC failed in the encrypted file " + archive_ + " (wrong password ?)"});
  ResetErrorState();

  // The prompt refuses without setting `cancels`, and a refused header password still ends with
  // 255.
  ScriptedPassword prompt;
  EXPECT_EQ(RunWith("", &prompt), 255);
  EXPECT_FALSE(fs::exists("dir"));
}

INSTANTIATE_TEST_SUITE_P(Versions, EncryptedHeadersTest, ::testing::Values(29, 36));

}  // namespace
}  // namespace zeq::test
