// The installer's replace question: what each answer returns and sets, the
// rename path with its checks, and the script's Overwrite modes in a real
// extraction, with the log line of a kept file.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/archive_phases.h"
#include "app/replace_prompt.h"
#include "app/script_phase.h"
#include "app/sfx_settings.h"
#include "base/dialog_state.h"
#include "base/messages.h"
#include "base/path.h"
#include "crypto/crc32.h"
#include "extract/extract_options.h"
#include "file/disk_file.h"
#include "scripted_dialogs.h"
#include "support/recording_frontend.h"
#include "zeqpack/lib/archive/archive_writer.h"

namespace zeq {
namespace {

namespace fs = std::filesystem;

// The result the rename dialog returns. The name is written into the caller's buffer only when the
// result is 1; the default lets a row such as {0} leave it out.
struct RenameReply {
  int32_t result;
  std::string name = {};
};

// Answers the replace and rename prompts from queues and notes each prompt.
class PromptDialogs : public test::ScriptedDialogs {
 public:
  // Replace answers and rename replies, used up one per dialog in order.
  std::deque<int32_t> replies;
  std::deque<RenameReply> renames;

  // The note records name, size and time so that Prompts can check the order and arguments. An
  // empty queue returns 0, which the prompt treats as a dialog that could not be shown.
  int32_t RunReplaceDialog(const char* name, uint64_t size, uint32_t time) override {
    Note("replace " + std::string(name) + " " + std::to_string(size) + " " + std::to_string(time));
    if (replies.empty()) return 0;
    int32_t r = replies.front();
    replies.pop_front();
    return r;
  }
  // The trace shows "rename: <name>", or a bare "rename" when the buffer is empty. An empty queue
  // returns -1. A result of 1 copies the reply's name, cut to capacity.
  int32_t RunRenameDialog(char* name, size_t capacity) override {
    Note("rename", name);
    if (renames.empty()) return -1;
    RenameReply r = renames.front();
    renames.pop_front();
    if (r.result == 1) std::snprintf(name, capacity, "%s", r.name.c_str());
    return r.result;
  }
};

class ReplacePromptTest : public ::testing::Test {
 protected:
  // Settings and dialog state are shared by the whole process, so each test starts from reset.
  // Relative file names land in the fresh dest folder that becomes the working folder.
  void SetUp() override {
    ResetSettings();
    ResetDialogState();
    dir_ = fs::temp_directory_path() / ("zeq-replace-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_ / "dest");
    saved_ = fs::current_path();
    fs::current_path(dir_ / "dest");
  }
  // The prompt is unregistered first, so no test's local prompt stays registered. Owner
  // permissions are added back so that files a test made read-only do not stop the removal.
  void TearDown() override {
    SetReplacePrompt(nullptr);
    fs::current_path(saved_);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
    ResetSettings();
    ResetDialogState();
  }

  static void Write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Tells whether the owner write bit is off; the tests use this as the read-only state that a Yes
  // answer clears.
  static bool ReadOnly(const std::string& name) {
    return (fs::status(name).permissions() & fs::perms::owner_write) == fs::perms::none;
  }

  // CreateOutputFile as the extraction calls it, in the "ask" mode.
  static bool Create(char* name, bool& skipped) {
    // Default options in the ask mode, with size 6 and time 0x5A8D5000; the dialog receives these
    // as "6 1519210496". A rename may rewrite name in place. The call returns false when the
    // existing file is kept, and skipped reports that.
    ExtractOptions options;
    DiskFile file;
    bool created =
        CreateOutputFile(options, &file, name, 0x5A8D5000, 6, skipped, kOverwriteAsk, nullptr);
    if (created) file.Close();
    return created;
  }

  // Keeps only replace, rename and message-box notes, in the order they happened.
  std::vector<std::string> Prompts() const {
    std::vector<std::string> out;
    for (const auto& t : dialogs.trace)
      if (t.rfind("replace", 0) == 0 || t.rfind("rename", 0) == 0 || t.rfind("box", 0) == 0)
        out.push_back(t);
    return out;
  }

  PromptDialogs dialogs;
  fs::path dir_, saved_;
};

// Yes and Yes-to-all clear the read-only state so the file can be replaced. The "all" answers set
// overwriteAll or skipAll, and Cancel sets stopRequest to 1. A result of 0 or any unknown result
// gives kReplaceNotShown and changes nothing.
TEST_F(ReplacePromptTest, EachAnswerGivesItsLetterAndSetsWhatItShould) {
  struct Case {
    int32_t reply;
    char letter;
    bool overwriteAll, skipAll;
    int32_t stopRequest;
    bool attributesCleared;
  };
  const Case cases[] = {
      {AnswerYes, kReplaceYes, false, false, 0, true},
      {AnswerYesToAll, kReplaceYes, true, false, 0, true},
      {AnswerNo, kReplaceNo, false, false, 0, false},
      {AnswerNoToAll, kReplaceNo, false, true, 0, false},
      {AnswerCancel, kReplaceCancel, false, false, 1, false},
      {0, kReplaceNotShown, false, false, 0, false},   // the dialog cannot be shown
      {-1, kReplaceNotShown, false, false, 0, false},  // nor any other result
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // The "all" answers and Cancel leave shared state behind, so every row resets it before
    // asking.
    ResetSettings();
    ResetDialogState();
    Write("a.txt", "old");
    // The file is made read-only so that ReadOnly can show whether the answer cleared it.
    fs::permissions("a.txt", fs::perms::owner_write, fs::perm_options::remove);
    dialogs.replies = {c.reply};
    DialogReplacePrompt prompt(dialogs);
    char name[kPathSize] = "a.txt";
    EXPECT_EQ(prompt.AskReplace(name, sizeof name, 3, 0), c.letter);
    EXPECT_STREQ(name, "a.txt");
    EXPECT_EQ(Settings().overwriteAll, c.overwriteAll);
    EXPECT_EQ(Settings().skipAll, c.skipAll);
    EXPECT_EQ(Dialog().stopRequest, c.stopRequest);
    EXPECT_EQ(ReadOnly("a.txt"), !c.attributesCleared);
    // The write bit is restored so that the next row's Write can replace the file.
    fs::permissions("a.txt", fs::perms::owner_write, fs::perm_options::add);
  }
}

// After Yes-to-all, b.txt gets Yes without a dialog. Clearing overwriteAll by hand lets the next
// question reach the dialog, where No-to-all is then remembered, so only two dialogs are ever
// shown.
TEST_F(ReplacePromptTest, AllAnswersDecideLaterFilesWithoutAsking) {
  Write("a.txt", "a");
  Write("b.txt", "b");
  DialogReplacePrompt prompt(dialogs);
  char name[kPathSize] = "a.txt";
  dialogs.replies = {AnswerYesToAll};
  EXPECT_EQ(prompt.AskReplace(name, sizeof name, 1, 0), kReplaceYes);
  std::snprintf(name, sizeof name, "b.txt");
  EXPECT_EQ(prompt.AskReplace(name, sizeof name, 1, 0), kReplaceYes);

  Settings().overwriteAll = false;
  dialogs.replies = {AnswerNoToAll};
  EXPECT_EQ(prompt.AskReplace(name, sizeof name, 1, 0), kReplaceNo);
  EXPECT_EQ(prompt.AskReplace(name, sizeof name, 1, 0), kReplaceNo);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"replace a.txt 1 0", "replace b.txt 1 0"}));
}

// An empty or all-blank name is NameEmpty. Names longer than kNewNameLimit, names with '?', '*',
// '|', a quote or a tab, a trailing separator, and "." or ".." parts are NameInvalid. Either
// separator is accepted inside a name.
TEST_F(ReplacePromptTest, NewNamesAreChecked) {
  struct Case {
    const char* name;
    NewNameProblem problem;
  };
  const std::string longest(kNewNameLimit, 'n');
  const std::string tooLong = longest + "n";
  const Case cases[] = {
      {"new.txt", NewNameProblem::NameFine},
      {"sub\\new.txt", NewNameProblem::NameFine},
      {"sub/new.txt", NewNameProblem::NameFine},
      {longest.c_str(), NewNameProblem::NameFine},
      {"", NewNameProblem::NameEmpty},
      {"   ", NewNameProblem::NameEmpty},
      {tooLong.c_str(), NewNameProblem::NameInvalid},
      {"a?b", NewNameProblem::NameInvalid},
      {"a*b", NewNameProblem::NameInvalid},
      {"a|b", NewNameProblem::NameInvalid},
      {"a\"b", NewNameProblem::NameInvalid},
      {"a\tb", NewNameProblem::NameInvalid},
      {"sub\\", NewNameProblem::NameInvalid},
      {"sub/..", NewNameProblem::NameInvalid},
      {".", NewNameProblem::NameInvalid},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckNewName(c.name), c.problem) << c.name;
}

// An empty name gives an error box and the dialog again with the empty text. "bad?name" gives a
// box quoting it and the dialog again with that text. Result 0 abandons the rename and asks the
// replace question again. The second Rename opens on the old name, and "new.txt" is accepted.
TEST_F(ReplacePromptTest, RenameRefusesBadNamesAndCancelAsksTheReplaceQuestionAgain) {
  Write("old.txt", "old");
  DialogReplacePrompt prompt(dialogs);
  SetReplacePrompt(&prompt);
  dialogs.replies = {AnswerRename, AnswerRename};
  dialogs.renames = {{1, ""}, {1, "bad?name"}, {0}, {1, "new.txt"}};
  char name[kPathSize] = "old.txt";
  bool skipped = true;
  ASSERT_TRUE(Create(name, skipped));
  EXPECT_FALSE(skipped);
  EXPECT_STREQ(name, "new.txt");
  EXPECT_EQ(Read("old.txt"), "old");
  EXPECT_TRUE(fs::exists("new.txt"));
  const std::string box = "box " + std::to_string(kBoxExclamation) + " Error: ";
  EXPECT_EQ(Prompts(), (std::vector<std::string>{
                           "replace old.txt 6 1519210496",
                           "rename: old.txt",
                           box + LoadMessage(kMsgNewNameEmpty),
                           // The dialog shows what was typed, to be mended.
                           "rename",
                           box + "\"bad?name\" is not a valid file name of at most 79 characters",
                           "rename: bad?name",
                           "replace old.txt 6 1519210496",
                           "rename: old.txt",
                       }));
}

// A taken new name brings up the replace question for that name, answered by Rename again. A new
// name typed without a folder goes into the old name's folder "sub", and both existing files are
// unchanged.
TEST_F(ReplacePromptTest, RenameToAnExistingNameAsksForThatNameAndKeepsTheFolder) {
  fs::create_directories("sub");
  Write("sub/old.txt", "old");
  Write("sub/taken.txt", "taken");
  DialogReplacePrompt prompt(dialogs);
  SetReplacePrompt(&prompt);
  dialogs.replies = {AnswerRename, AnswerRename};
  dialogs.renames = {{1, "taken.txt"}, {1, "new.txt"}};
  char name[kPathSize] = "sub/old.txt";
  bool skipped = true;
  ASSERT_TRUE(Create(name, skipped));
  EXPECT_EQ(fs::path(name), fs::path("sub/new.txt"));
  EXPECT_EQ(Read("sub/taken.txt"), "taken");
  EXPECT_EQ(Read("sub/old.txt"), "old");
  EXPECT_TRUE(fs::exists("sub/new.txt"));
  std::vector<std::string> asked;
  // substr(8) skips "replace " and stops at the blank before the size.
  for (const auto& t : Prompts())
    if (t.rfind("replace", 0) == 0)
      asked.push_back(fs::path(t.substr(8, t.find(' ', 8) - 8)).generic_string());
  EXPECT_EQ(asked, (std::vector<std::string>{"sub/old.txt", "sub/taken.txt"}));
}

// No rename reply is queued, so the rename dialog returns -1. The file is kept, Create returns
// false and skipped is set.
TEST_F(ReplacePromptTest, RenameThatCannotBeShownKeepsTheFile) {
  Write("old.txt", "old");
  DialogReplacePrompt prompt(dialogs);
  SetReplacePrompt(&prompt);
  dialogs.replies = {AnswerRename};
  char name[kPathSize] = "old.txt";
  bool skipped = false;
  EXPECT_FALSE(Create(name, skipped));
  EXPECT_TRUE(skipped);
  EXPECT_EQ(Read("old.txt"), "old");
}

// A real extraction of two files that exist, by the script's Overwrite.
class OverwriteModes : public ReplacePromptTest {
 protected:
  // Both entries hold "new" and both files already exist with other text, so every entry meets the
  // replace logic.
  void SetUp() override {
    ReplacePromptTest::SetUp();
    BuildCrcTable();
    ArchiveWriter w;
    w.AddMarker();
    w.AddMainHeader(MainHeaderSpec{});
    for (const char* n : {"a.txt", "b.txt"}) {
      EntrySpec e;
      e.name = n;
      e.data = {'n', 'e', 'w'};
      e.unpackedSize = 3;
      e.dataCrc = Crc32Of(e.data.data(), 3);
      w.AddEntry(e);
    }
    w.AddEnd(EndSpec{});
    ASSERT_TRUE(w.WriteToFile((dir_ / "setup.zeq").string()));
    Write("a.txt", "old a");
    Write("b.txt", "old b");
  }

  // Settings of earlier phases, then the script of the Install phase.
  void Extract(const char* script) {
    // overwriteAll is true, yet the ask mode still shows two dialogs, so the script's Overwrite
    // value decides over it. The local prompt is registered only for the extraction.
    Settings().modulePath = (dir_ / "setup.zeq").string();
    Settings().overwriteAll = true;
    RunScriptPhase(nullptr, script, ScriptPhase::PhaseBeforeExtract);
    DialogReplacePrompt prompt(dialogs);
    SetReplacePrompt(&prompt);
    RunExtraction();
    SetReplacePrompt(nullptr);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    // A bold line would show as "! " plus its text; none of the expected lines is bold.
    for (const auto& l : ui.lines) out.push_back((l.bold ? "! " : "") + l.text);
    return out;
  }

  test::RecordingFrontend ui;
};

// a.txt is replaced and b.txt kept. The kept line follows b.txt's own Extracting line, and one
// file extracted is enough for Ok.
TEST_F(OverwriteModes, AskModeAsksForEveryFileAndLogsTheKeptOne) {
  dialogs.replies = {AnswerYes, AnswerNo};
  Extract("Overwrite=0\r\n");
  EXPECT_EQ(Prompts().size(), 2u);
  EXPECT_EQ(Read("a.txt"), "new");
  EXPECT_EQ(Read("b.txt"), "old b");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Extracting a.txt", "Extracting b.txt",
                                               "Keeping the existing b.txt"}));
  EXPECT_EQ(RecordedExitCode(), ExitCode::Ok);
}

TEST_F(OverwriteModes, SkipModeKeepsEveryFileWithoutAsking) {
  Extract("Overwrite=2\r\n");
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(Read("a.txt"), "old a");
  EXPECT_EQ(Read("b.txt"), "old b");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Extracting a.txt", "Keeping the existing a.txt",
                                               "Extracting b.txt", "Keeping the existing b.txt"}));
  // Nothing was extracted: a warning, never an error line.
  EXPECT_EQ(RecordedExitCode(), ExitCode::Warning);
}

// No answers are queued, so each dialog returns 0, which counts as not shown. Both files are kept,
// with the same log as the skip mode.
TEST_F(OverwriteModes, PromptThatCannotBeShownKeepsTheFiles) {
  Extract("Overwrite=0\r\n");
  EXPECT_EQ(Prompts().size(), 2u);
  EXPECT_EQ(Read("a.txt"), "old a");
  EXPECT_EQ(Read("b.txt"), "old b");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Extracting a.txt", "Keeping the existing a.txt",
                                               "Extracting b.txt", "Keeping the existing b.txt"}));
}

// status starts at -1, so a run that never ends fails the check. Cancel on a.txt ends the run
// before b.txt is asked, and both files stay unchanged.
TEST_F(OverwriteModes, CancelStopsTheRunWith255) {
  dialogs.replies = {AnswerCancel};
  int status = -1;
  try {
    Extract("Overwrite=0\r\n");
  } catch (const test::ProcessEnded& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 255);
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(Read("a.txt"), "old a");
  EXPECT_EQ(Read("b.txt"), "old b");
}

}  // namespace
}  // namespace zeq
