/*
 * Tests RunScriptPhase one phase at a time: each test resets the global settings and script
 * output, runs the chosen phases in order over a script string, and then checks the settings, the
 * ScriptOutput texts, what a RecordingWindow was told and what the RecordingFrontend recorded. The
 * case tables show which keyword each phase acts on and how repeated or malformed lines resolve.
 * TempModeQuestion points TMPDIR at a private folder so the temporary destination can be checked.
 * Its random folder number is replaced by a fixed name before comparing.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/script_phase.h"
#include "app/sfx_settings.h"
#include "base/dialog_state.h"
#include "platform/environment.h"
#include "support/recording_frontend.h"

namespace zeq {
namespace {

using P = ScriptPhase;

// A dialog as the script sees it: everything it is told, in order.
class RecordingWindow : public DialogWindow {
 public:
  // Caption, control text, list items and dialog ends, each as one string in call order.
  std::vector<std::string> calls;
  // Returns its own address so callers get a non-null handle.
  void* Handle() override { return this; }
  void SetCaption(const char* t) override { calls.push_back(std::string("caption: ") + t); }
  void SetControlText(int32_t id, const char* t) override {
    calls.push_back("text " + std::to_string(id) + ": " + t);
  }
  // Enabling and shown text are not recorded; no test here checks them.
  void EnableControl(int32_t, bool) override {}
  void AddListItem(int32_t id, const char* t) override {
    calls.push_back("list " + std::to_string(id) + ": " + t);
  }
  void ShowText(const char*) override {}
  void EndDialog(int32_t r) override { calls.push_back("end " + std::to_string(r)); }
};

// ui collects message boxes and reported lines, and scripted answers for boxes are queued in
// ui.answers.
class ScriptPhases : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    ScriptOutput() = ScriptTexts{};
  }
  // Runs the phases in the given order over the script.
  void Run(const std::string& script, std::initializer_list<P> phases) {
    // Each phase makes a full pass over the script, so a keyword read in several phases acts once
    // per phase.
    for (P p : phases) RunScriptPhase(&window, script.c_str(), p);
  }
  test::RecordingFrontend ui;
  RecordingWindow window;
};

// Keywords compare without case but whole and untrimmed, so " Silent" and "Silent " miss and leave
// the default 0. A bare Silent or a non-numeric or empty value gives 2, a number is kept as is
// (7), and of two lines "1 then 2" ends at 1 while "3 then 0" ends at 0.
TEST_F(ScriptPhases, KeywordsMatchWholeWithoutCaseAndUntrimmed) {
  struct Case {
    const char* script;
    int32_t silentMode;
  } cases[] = {
      {"Silent=1", 1},           {"silent=1", 1},   {"SILENT=1", 1},  {"Silent = 1", 0},
      {" Silent=1", 0},          {"Silent =1", 0},  {"Silents=1", 0}, {"Silent", 2},
      {"Silent=yes", 2},         {"Silent=", 2},    {"Silent=7", 7},  {"Silent=1\nSilent=2", 1},
      {"Silent=3\nSilent=0", 0}, {"; Silent=1", 0}, {"Sil", 0},
  };
  for (const auto& c : cases) {
    ResetSettings();
    Run(c.script, {P::PhaseInitial});
    EXPECT_EQ(Settings().silentMode, c.silentMode) << c.script;
  }
}

// TempMode turns a silent mode of 0 into 2 but keeps a non-zero one (1, 5); a Silent line after
// TempMode still overrides it, as "TempMode\nSilent=0" ends at 0.
TEST_F(ScriptPhases, TempModeAndSilentOrderInTheInitialPhase) {
  struct Case {
    const char* script;
    int32_t silentMode;
  } cases[] = {
      {"TempMode\nSilent=0", 0}, {"Silent=0\nTempMode", 2}, {"TempMode", 2},
      {"Silent=1\nTempMode", 1}, {"Silent=5\nTempMode", 5},
  };
  for (const auto& c : cases) {
    ResetSettings();
    Run(c.script, {P::PhaseInitial});
    EXPECT_EQ(Settings().silentMode, c.silentMode) << c.script;
    EXPECT_TRUE(Settings().tempMode) << c.script;
  }
}

// Bare Overwrite or 1 sets overwriteAll, 2 sets skipAll, 0 clears both, and an unreadable value
// changes nothing, so "2 then x" stays at skip. A later valid line replaces the earlier one: "2
// then 1" ends at all, not skip.
TEST_F(ScriptPhases, OverwriteValues) {
  struct Case {
    const char* script;
    bool all, skip;
  } cases[] = {
      {"Overwrite", true, false},
      {"Overwrite=1", true, false},
      {"Overwrite=0", false, false},
      {"Overwrite=2", false, true},
      {"Overwrite=x", false, false},
      {"Overwrite=2\nOverwrite=x", false, true},
      {"Overwrite=1\nOverwrite=0", false, false},
      {"Overwrite=2\nOverwrite=1", true, false},
  };
  for (const auto& c : cases) {
    ResetSettings();
    Run(c.script, {P::PhaseFinal});
    EXPECT_EQ(Settings().overwriteAll, c.all) << c.script;
    EXPECT_EQ(Settings().skipAll, c.skip) << c.script;
  }
}

// Text is ignored in the initial and license phases. In the dialog phase the pieces join with
// "<br>". A block keeps its lines with trailing blanks cut and CRLF ends, and the empty "Text="
// adds a final "<br>" with nothing after it.
TEST_F(ScriptPhases, TextPiecesJoinWithBreaksOnlyInTheDialogPhase) {
  Run("Text=Hello\nText=World", {P::PhaseInitial, P::PhaseLicense});
  EXPECT_FALSE(ScriptOutput().introText);
  Run("Text=Hello\nText=World", {P::PhaseDialog});
  EXPECT_EQ(ScriptOutput().introText.value_or("-"), "Hello<br>World");

  ScriptOutput() = ScriptTexts{};
  Run("Text\n{\n<b>Bold</b>  \nplain\n}\nText=", {P::PhaseDialog});
  EXPECT_EQ(ScriptOutput().introText.value_or("-"), "<b>Bold</b>\r\nplain\r\n<br>");
}

// In the dialog phase the block's lines are read as commands, so the "Title=" line inside it sets
// a second caption. In the license phase only License acts, setting the caption and taking the
// block as plain text, trailing blanks removed.
TEST_F(ScriptPhases, TitleAndLicense) {
  const char* script =
      "Title=Setup of Tools\n"
      "License=License agreement\n"
      "{\n"
      "First line\n"
      "Second line   \n"
      "Title=From the block\n"
      "}\n";
  Run(script, {P::PhaseDialog});
  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"caption: Setup of Tools", "caption: From the block"}));
  EXPECT_FALSE(ScriptOutput().licenseText);

  window.calls.clear();
  Run(script, {P::PhaseLicense});
  EXPECT_EQ(window.calls, (std::vector<std::string>{"caption: License agreement"}));
  EXPECT_EQ(ScriptOutput().licenseText.value_or("-"),
            "First line\r\nSecond line\r\nTitle=From the block\r\n");

  // An empty value leaves the caption; a later License replaces the text.
  window.calls.clear();
  Run("License\n{\nA\n}\nLicense=\nB\n}", {P::PhaseLicense});
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(ScriptOutput().licenseText.value_or("-"), "B\r\n");
}

TEST_F(ScriptPhases, PathFormsAndTheDropDownList) {
  const std::string pf = os::ProgramFilesFolder();
  const std::string under = pf.empty() ? "" : pf + "\\";
  ::setenv("ZEQ_PATH_TEST", "/srv/x", 1);
  struct Case {
    const char* script;
    std::string destination;
  } cases[] = {
      {"Path=App", under + "App"},
      {"Path=.\\App", "App"},
      {"Path=./App", "App"},
      {"Path=\\srv\\App", "\\srv\\App"},
      {"Path=/srv/App", "/srv/App"},
      {"Path=\"/srv/My App\"", "/srv/My App"},
      {"Path=\".\\My App\"", "My App"},
      {"Path=\"App", under + "App"},
      {"Path=%ZEQ_PATH_TEST%\\App", "/srv/x\\App"},
      // No drive letters here: the rest goes under the programs folder.
      {"Path=C:\\Tools", under + "Tools"},
      {"Path=", under},
  };
  for (const auto& c : cases) {
    ResetSettings();
    window.calls.clear();
    Run(c.script, {P::PhaseDialog});
    EXPECT_EQ(Settings().scriptPath, c.destination) << c.script;
    EXPECT_EQ(window.calls, (std::vector<std::string>{"text 101: " + c.destination,
                                                      "list 101: " + c.destination}))
        << c.script;
  }
  // The drive path was reported, once.
  ASSERT_EQ(ui.lines.size(), 1u);
  EXPECT_EQ(ui.lines[0].text, "Path C:\\Tools: drive letters have no meaning on this system");
}

// Every Path line both sets the text and adds a list entry, so the last one is what control 101
// shows.
TEST_F(ScriptPhases, EveryPathAddsToTheListAndTheLastSetsTheText) {
  Run("SavePath\nPath=.\\One\nPath=.\\Two", {P::PhaseInitial, P::PhaseDialog});
  EXPECT_TRUE(Settings().savePath);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"text 101: One", "list 101: One",
                                                    "text 101: Two", "list 101: Two"}));
}

// The private folder carries the process id so concurrent runs do not share it. ZeqSFX0 is made
// beforehand so the tests can check an existing folder is never reused.
class TempModeQuestion : public ScriptPhases {
 protected:
  void SetUp() override {
    ScriptPhases::SetUp();
    ResetDialogState();
    tmp_ = std::filesystem::temp_directory_path() / ("zeq-tempmode-" + std::to_string(::getpid()));
    std::filesystem::create_directories(tmp_ / "ZeqSFX0");
    saved_ = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", tmp_.c_str(), 1);
  }
  // Restores or removes TMPDIR before deleting the folder so later tests see the original
  // environment.
  void TearDown() override {
    if (saved_.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", saved_.c_str(), 1);
    }
    std::filesystem::remove_all(tmp_);
  }
  // The folder's number is random where the folder is made at once: every
  // number reads as "n" here, and the folder must exist and be new.
  std::string Candidate() const { return (tmp_ / "ZeqSFXn").string(); }
  // An entry "text 101: <tmp>/ZeqSFX<digits>" is checked to be an existing directory other than
  // ZeqSFX0, then rewritten to the ZeqSFXn form; substr(10) drops the 10 characters of "text 101:
  // ". For example ".../ZeqSFX317" becomes ".../ZeqSFXn", while ".../ZeqSFX" with no digits stays
  // as it was.
  std::vector<std::string> Normalized(const std::vector<std::string>& calls) const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      std::string prefix = "text 101: " + (tmp_ / "ZeqSFX").string();
      if (c.compare(0, prefix.size(), prefix) == 0 && c.size() > prefix.size() &&
          c.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
        EXPECT_TRUE(std::filesystem::is_directory(c.substr(10)));
        EXPECT_NE(c.substr(10), (tmp_ / "ZeqSFX0").string());
        out.push_back("text 101: " + Candidate());
      } else {
        out.push_back(c);
      }
    }
    return out;
  }
  std::filesystem::path tmp_;
  std::string saved_;
};

// "\\n" in the question becomes a newline. Without a comma an "@" separates the title; with a
// comma the value splits into quoted fields. The box style is expected to be 0x24 in every case,
// and a Yes answer sets only the temporary destination without a stop request.
TEST_F(TempModeQuestion, QuestionAndTitleForms) {
  struct Case {
    const char* script;
    std::string question, title;
  } cases[] = {
      {"TempMode=Go on?\\nReally?@Setup", "Go on?\nReally?", "Setup"},
      {"TempMode=Ready, Setup", "Ready", "Setup"},
      {"TempMode=\"Ready, steady\", Setup", "Ready, steady", "Setup"},
      {"TempMode=Go on?", "Go on?", ""},
      // With a comma the at sign is an ordinary character.
      {"TempMode=a@b, c", "a@b", "c"},
  };
  for (const auto& c : cases) {
    ResetSettings();
    ResetDialogState();
    ui.boxes.clear();
    ui.answers = {kAnswerYes};
    window.calls.clear();
    Run(c.script, {P::PhaseInitial, P::PhaseAccepted});
    ASSERT_EQ(ui.boxes.size(), 1u) << c.script;
    EXPECT_EQ(ui.boxes[0].text, c.question) << c.script;
    EXPECT_EQ(ui.boxes[0].caption, c.title) << c.script;
    EXPECT_EQ(ui.boxes[0].style, 0x24u);
    EXPECT_EQ(Normalized(window.calls), (std::vector<std::string>{"text 101: " + Candidate()}))
        << c.script;
    EXPECT_EQ(Dialog().stopRequest, 0);
  }
}

// No marks the question declined, requests a stop and ends the dialog with 1.
TEST_F(TempModeQuestion, AnswerNoStopsTheInstallation) {
  ui.answers = {kAnswerNo};
  Run("TempMode=Go on?\nOverwrite=2", {P::PhaseInitial, P::PhaseAccepted});
  EXPECT_TRUE(Settings().tempModeDeclined);
  EXPECT_EQ(Dialog().stopRequest, 1);
  EXPECT_EQ(Normalized(window.calls),
            (std::vector<std::string>{"text 101: " + Candidate(), "end 1"}));
  // The remaining lines still run.
  EXPECT_TRUE(Settings().skipAll);
}

// Neither a bare TempMode nor the silent command line flag opens a box or requests a stop.
TEST_F(TempModeQuestion, NoQuestionWithoutValueOrWhenSilentFromTheCommandLine) {
  Run("TempMode", {P::PhaseInitial, P::PhaseAccepted});
  Settings().silentFromCommandLine = true;
  Run("TempMode=Go on?", {P::PhaseInitial, P::PhaseAccepted});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(Dialog().stopRequest, 0);
}

// The temporary folder is set in the accepted phase, after Path set the destination in the dialog
// phase, so it is the last text control 101 receives.
TEST_F(TempModeQuestion, TheTemporaryFolderWinsOverPath) {
  ui.answers = {kAnswerYes};
  Run("TempMode\nPath=.\\Sub",
      {P::PhaseInitial, P::PhaseDialog, P::PhaseLicense, P::PhaseAccepted});
  EXPECT_EQ(Normalized(window.calls).back(), "text 101: " + Candidate());
}

// "Titles" and "Path\t" are not keywords, and block lines outside a keyword do nothing. A null
// window or null script is accepted in every phase without changes.
TEST_F(ScriptPhases, AScriptWithoutKeywordsChangesNothing) {
  const char* script = "; a comment\n\n{\nTitles=x\n}\nPath\t=x\n";
  for (P p : {P::PhaseInitial, P::PhaseDialog, P::PhaseLicense, P::PhaseAccepted, P::PhaseInstall,
              P::PhaseBeforeExtract, P::PhaseAfterExtract, P::PhaseFinal}) {
    RunScriptPhase(&window, script, p);
    RunScriptPhase(nullptr, script, p);
  }
  RunScriptPhase(&window, nullptr, P::PhaseDialog);
  EXPECT_TRUE(window.calls.empty());
  SfxSettings fresh;
  EXPECT_EQ(Settings().silentMode, fresh.silentMode);
  EXPECT_FALSE(Settings().tempMode);
  EXPECT_FALSE(Settings().overwriteAll);
  EXPECT_FALSE(ScriptOutput().introText);
  EXPECT_FALSE(ScriptOutput().licenseText);
}

}  // namespace
}  // namespace zeq
