/*
 * Runs RunMainFlow against ScriptedDialogs and checks the ordered trace of dialog calls, the exit
 * code and the shared dialog state the run leaves behind. SetUp clears the global settings,
 * dialog, error and script state, points current_ at the running fixture and installs FlowSteps
 * whose captureless lambdas reach the fixture through current_. The load, extraction and phase
 * steps therefore note themselves in the same trace and run the test's script, extraction and
 * onPhase. The process-end hook throws ProcessEnded, which Run catches to set aborted and return
 * the status. A test sets the command line, queued actions and hooks, then calls Run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "app/script_phase.h"
#include "app/sfx_settings.h"
#include "app/start_dialog.h"
#include "base/dialog_state.h"
#include "base/error_state.h"
#include "base/frontend.h"
#include "base/message_log.h"
#include "base/messages.h"
#include "platform/process.h"
#include "scripted_dialogs.h"

namespace zeq {
namespace {

using test::ScriptedDialogs;
using test::UserAction;

// Thrown by the process-end hook, so an ended process unwinds out of RunMainFlow back to Run
// instead of ending the test program.
struct ProcessEnded {
  int status;
};

class StartDialogFlow : public ::testing::Test {
 protected:
  // SetUp must be repeatable, because the exit-code test calls it again for each case without
  // TearDown. current_ is set before SetFlowSteps because the installed lambdas read it whenever a
  // step runs.
  void SetUp() override {
    ResetSettings();
    ResetDialogState();
    ResetErrorState();
    ResetPollStamp();
    ScriptOutput() = ScriptTexts{};
    current_ = this;
    SetFlowSteps(&Steps());
    SetProcessEndHook([](int status) { throw ProcessEnded{status}; });
    CommandLine({"setup"});
  }
  void TearDown() override {
    // Unhooks the steps, the throwing hook and the front end, so nothing global still points at
    // this fixture once it is destroyed.
    SetFlowSteps(nullptr);
    SetProcessEndHook(nullptr);
    SetFrontend(nullptr);
    current_ = nullptr;
  }

  // argv_ holds pointers into the strings of args_, so args_ is kept as a member and argv_ is
  // rebuilt after each move; os::SetArguments gets argv_'s pointer array.
  void CommandLine(std::vector<std::string> args) {
    args_ = std::move(args);
    argv_.clear();
    for (auto& a : args_) argv_.push_back(a.data());
    os::SetArguments(static_cast<int>(argv_.size()), argv_.data());
  }

  // Returns the flow's own result, or the status of an ended process; in that case aborted is set
  // too.
  int Run() {
    try {
      return RunMainFlow(dialogs);
    } catch (const ProcessEnded& e) {
      aborted = true;
      return e.status;
    }
  }

  bool Traced(const std::string& entry) const {
    return std::find(dialogs.trace.begin(), dialogs.trace.end(), entry) != dialogs.trace.end();
  }
  // The trace entries that start with one of the prefixes, in order.
  std::vector<std::string> TraceOf(std::initializer_list<const char*> prefixes) const {
    // rfind(p, 0) == 0 is a prefix test; the break keeps an entry that matches two prefixes from
    // being added twice.
    std::vector<std::string> out;
    for (const auto& t : dialogs.trace)
      for (const char* p : prefixes)
        if (t.rfind(p, 0) == 0) {
          out.push_back(t);
          break;
        }
    return out;
  }

  ScriptedDialogs dialogs;
  std::string script;                        // the comment LoadScript finds ("" = none)
  std::function<void()> extraction;          // what the extraction phase does
  std::function<void(ScriptPhase)> onPhase;  // what the script does in a phase
  bool aborted = false;

 private:
  // Static because FlowSteps holds captureless lambdas; this is how they find the fixture of the
  // running test.
  static inline StartDialogFlow* current_ = nullptr;
  // A function, so that the lambdas see the whole class.
  static const FlowSteps& Steps() {
    // Built once for the whole program; each lambda reads current_ at call time, so the same steps
    // serve every test.
    static const FlowSteps steps = {
        [] {
          current_->dialogs.Note("load");
          ResetErrorState();
          // With an empty script, the settings stay as SetUp reset them.
          if (!current_->script.empty()) {
            Settings().scriptText = current_->script;
            Settings().scriptLength = static_cast<int32_t>(current_->script.size());
          }
        },
        [] {
          current_->dialogs.Note("extract");
          ResetErrorState();
          if (current_->extraction) current_->extraction();
        },
        [](DialogWindow* window, const char*, ScriptPhase phase) {
          // The final phase of a normal run arrives with a null window and is traced with "
          // nowindow".
          current_->dialogs.Note("phase " + std::to_string(static_cast<int>(phase)) +
                                 (window == nullptr ? " nowindow" : ""));
          if (current_->onPhase) current_->onPhase(phase);
        },
    };
    return steps;
  }
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

// The full trace of one Install click with a script: each phase, the license dialog inside the
// start dialog, the controls disabled when Install starts, the extraction, then Close enabled and
// the dialog ended with 1 before the last phase.
TEST_F(StartDialogFlow, NormalRunWithScriptFollowsThePhaseOrder) {
  script = "Title=x";
  dialogs.actions = {{kCtlInstall}};
  EXPECT_EQ(Run(), 0);
  std::vector<std::string> expected = {
      "destination: /start",
      "load",
      "phase 7",
      "show: " + DefaultIntroText(),
      "phase 0",
      "license",
      "phase 3",
      "license end 1",  // no license text: accepted without being seen
      "phase 1",
      "clear",
      "disable 102",
      "disable 101",
      "disable 1",
      "phase 5",
      "phase 2",
      "extract",
      "phase 6",
      "enable 1",
      "end 1",
      "phase 4 nowindow",
  };
  EXPECT_EQ(dialogs.trace, expected);
  // No browse took place, so the folder created and entered is the starting "/start", which was
  // also the first destination shown.
  EXPECT_EQ(dialogs.createdFolders, std::vector<std::string>{"/start"});
  EXPECT_EQ(dialogs.enteredFolder, "/start");
  EXPECT_EQ(Dialog().stopRequest, 2);
  EXPECT_EQ(Dialog().mainWindow, nullptr);
}

// Unlike the run above, the dialog-stage phases 7, 0, 3 and 1 and the license dialog are absent
// when there is no comment.
TEST_F(StartDialogFlow, WithoutCommentNoPhaseRunsInTheSetUp) {
  dialogs.actions = {{kCtlInstall}};
  EXPECT_EQ(Run(), 0);
  // The Install phases and the final one are called and find no script.
  EXPECT_EQ(TraceOf({"phase", "license", "show"}),
            (std::vector<std::string>{"show: " + DefaultIntroText(), "phase 5", "phase 2",
                                      "phase 6", "phase 4 nowindow"}));
}

// Checks the start of the default text, a passage in its middle and its end, with the tag case
// exactly as built.
TEST_F(StartDialogFlow, DefaultInstructionsComeFromMessages150To155) {
  std::string intro = DefaultIntroText();
  EXPECT_EQ(intro.substr(0, 12), " <ul><li>Pre");
  EXPECT_NE(intro.find("</lI><br><br> <lI>If the destination"), std::string::npos);
  EXPECT_EQ(intro.substr(intro.size() - 11), ".</lI></ul>");
}

// Cancel before Install returns 255, and the dialog's end with 0 is the last trace entry: no
// extraction, no final phase and no folder created.
TEST_F(StartDialogFlow, CancelBeforeInstallGives255) {
  script = "x";
  dialogs.actions = {{kCtlCancel}};
  EXPECT_EQ(Run(), 255);
  EXPECT_EQ(dialogs.trace.back(), "end 0");
  EXPECT_FALSE(Traced("extract"));
  EXPECT_TRUE(dialogs.createdFolders.empty());
}

// With no actions queued, DeliverNext sends Cancel, so the run goes as a clicked Cancel would.
TEST_F(StartDialogFlow, NoUserMeansNoInstall) {
  EXPECT_EQ(Run(), 255);
  EXPECT_FALSE(Traced("extract"));
}

// The folder is created first and then refused on entry. One box of style 48 is shown, the dialog
// ends with 0, neither the extraction nor the final phase runs, and Run returns 1.
TEST_F(StartDialogFlow, DestinationThatCannotBeEnteredShowsOneBoxAndGives1) {
  dialogs.inaccessible = {"/locked"};
  dialogs.actions = {{kCtlBrowse, "/locked"}, {kCtlInstall}};
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(
      TraceOf({"box", "end", "extract", "phase 4"}),
      (std::vector<std::string>{"box 48 Error: \"/locked\"\nfolder is not accessible", "end 0"}));
  EXPECT_EQ(dialogs.createdFolders, std::vector<std::string>{"/locked"});
  EXPECT_EQ(Dialog().shownErrors, 1);
}

// The second Browse yields an empty folder, which BrowseForFolder reports as a cancelled picker,
// so the destination stays "/picked".
TEST_F(StartDialogFlow, BrowseSetsTheDestinationUnlessCancelled) {
  dialogs.actions = {{kCtlBrowse, "/picked"}, {kCtlBrowse, ""}, {kCtlInstall}};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(
      TraceOf({"browse", "destination"}),
      (std::vector<std::string>{"destination: /start", "browse: Select destination folder",
                                "destination: /picked", "browse: Select destination folder"}));
  EXPECT_EQ(dialogs.enteredFolder, "/picked");
}

TEST_F(StartDialogFlow, EndOfRunReportChoosesItsTextByExitCode) {
  // Each exit code picks the message of the final error box; Warning and Fatal share one.
  struct Case {
    ExitCode code;
    int32_t message;
  } cases[] = {
      {ExitCode::CreateFailed, kMsgFilesNotCreated},
      {ExitCode::DamagedData, kMsgFilesCorrupt},
      {ExitCode::Warning, kMsgErrorsEncountered},
      {ExitCode::Fatal, kMsgErrorsEncountered},
  };
  for (const auto& c : cases) {
    // Rerunning SetUp clears the global state and the code recorded by the previous case; a fresh
    // ScriptedDialogs drops the old trace and actions.
    SetUp();
    dialogs = ScriptedDialogs{};
    // Captures c by reference; the lambda is only called by the Run in the same iteration, while c
    // is alive.
    extraction = [&] {
      ShowErrorLine("Broken %s", "a.txt");
      RecordExitCode(c.code);
    };
    // Install, then Close once the report was read.
    dialogs.actions = {{kCtlInstall}, {kCtlInstall}};
    EXPECT_EQ(Run(), static_cast<int>(c.code));
    EXPECT_EQ(
        TraceOf({"beginlog", "error", "enable 1", "text 1", "box", "end", "phase 4"}),
        (std::vector<std::string>{"beginlog", "error: Broken a.txt", "enable 1", "text 1: Close",
                                  std::string("box 48 Error: ") + LoadMessage(c.message), "end 1"}))
        << static_cast<int>(c.code);
  }
}

// With /s, no action is queued and the license dialog and intro text are skipped. Every phase
// still runs in the same order inside the dialog, which ends with 1 before the final phase.
TEST_F(StartDialogFlow, SilentSwitchRunsEverythingInsideTheSetUp) {
  CommandLine({"setup", "/s"});
  script = "x";
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(Traced("license"));
  EXPECT_EQ(TraceOf({"show", "extract", "end", "phase"}),
            (std::vector<std::string>{"phase 7", "phase 0", "phase 1", "phase 5", "phase 2",
                                      "extract", "phase 6", "end 1", "phase 4 nowindow"}));
}

TEST_F(StartDialogFlow, SilentWithErrorsShowsCloseAndTheReport) {
  CommandLine({"setup", "/s"});
  extraction = [] {
    ShowErrorLine("CRC failed in %s", "a");
    RecordExitCode(ExitCode::DamagedData);
  };
  // The user reads the log and presses Close.
  dialogs.actions = {{kCtlInstall}};
  // Run returns 3, the numeric value of the DamagedData code recorded by the extraction.
  EXPECT_EQ(Run(), 3);
  EXPECT_TRUE(Traced("text 1: Close"));
  EXPECT_TRUE(Traced(std::string("box 48 Error: ") + LoadMessage(kMsgFilesCorrupt)));
}

// No action is queued. The Install posted by the flow waits in posted_, which RunStartDialog
// drains before calling DeliverNext, so the empty queue never cancels.
TEST_F(StartDialogFlow, ScriptSilentModeTwoAndTempModeLockTheDestination) {
  script = "x";
  onPhase = [](ScriptPhase p) {
    if (p == ScriptPhase::PhaseDialog) {
      Settings().silentMode = 2;
      Settings().tempMode = true;
    }
  };
  EXPECT_EQ(Run(), 0);
  // Mode 2 still shows the license dialog; Install is posted, not sent.
  EXPECT_EQ(TraceOf({"license", "disable", "post", "extract"}),
            (std::vector<std::string>{"license", "license end 1", "disable 101", "disable 102",
                                      "disable 101", "post 1", "disable 102", "disable 101",
                                      "disable 1", "extract"}));
}

// A licenseAnswer of 0 makes the fake send Cancel to the license dialog, traced as license end 0.
// The start dialog then ends with 1 without extracting, Run returns 255, and both script texts are
// cleared afterwards.
TEST_F(StartDialogFlow, ScriptTextsReplaceTheInstructionsAndLicenseCanBeDeclined) {
  script = "x";
  dialogs.licenseAnswer = 0;
  onPhase = [](ScriptPhase p) {
    if (p == ScriptPhase::PhaseDialog) ScriptOutput().introText = "Welcome";
    if (p == ScriptPhase::PhaseLicense) ScriptOutput().licenseText = "Terms";
  };
  dialogs.actions = {{kCtlInstall}};
  EXPECT_EQ(Run(), 255);
  EXPECT_EQ(TraceOf({"show", "license", "phase 1", "end", "extract"}),
            (std::vector<std::string>{"show: " + DefaultIntroText(), "show: Welcome", "license",
                                      "license show: Terms", "license end 0", "end 1"}));
  EXPECT_FALSE(ScriptOutput().introText);
  EXPECT_FALSE(ScriptOutput().licenseText);
  EXPECT_EQ(Dialog().stopRequest, 2);
}

// ProgressHook(1000, 500) is traced as progress 50. A file line with true reads "Skipping" and one
// with false reads "Extracting". An error line alone records no code, so Run returns 0 while the
// error box is still shown.
TEST_F(StartDialogFlow, LogLinesReplaceTheTextAndProgressIsInPercent) {
  extraction = [] {
    ShowFileLine("a.txt", false);
    ProgressHook(1000, 500);
    ShowErrorLine("CRC failed in %s", "a.txt");
    ShowFileLine("b.txt", true);
    ProgressHook(4000000, 2000000);
  };
  dialogs.actions = {{kCtlInstall}, {kCtlInstall}};
  EXPECT_EQ(Run(), 0);  // an error line without a recorded code
  EXPECT_EQ(TraceOf({"beginlog", "line", "error", "progress"}),
            (std::vector<std::string>{"beginlog", "line: Extracting a.txt", "progress 50",
                                      "error: CRC failed in a.txt", "line: Skipping b.txt",
                                      "progress 49"}));
  EXPECT_TRUE(Traced(std::string("box 48 Error: ") + LoadMessage(kMsgErrorsEncountered)));
}

// The extraction polls like the data pipe does; the click arrives through it.
void PollUntilStopped() {
  // 400 polls, 2 ms apart, give a whileBusy Cancel a chance to arrive, since only PumpOneMessage
  // delivers it; if nothing stops the work, the loop just ends.
  for (int i = 0; i < 400; ++i) {
    os::SleepMilliseconds(2);
    PollUserBreak();
  }
}

TEST_F(StartDialogFlow, CancelDuringExtractionEndsWith255) {
  extraction = [] {
    ShowFileLine("big.bin", false);
    PollUntilStopped();
  };
  // Marked whileBusy, the Cancel stays queued until the extraction polls.
  dialogs.actions = {{kCtlInstall}, {kCtlCancel, "", true}};
  EXPECT_EQ(Run(), 255);
  // aborted shows that the run ended through the process-end hook rather than by returning.
  EXPECT_TRUE(aborted);
  // No error line was shown: the dialog ends at once, nothing waits for Close.
  EXPECT_EQ(TraceOf({"end", "text 1", "showdialog", "phase 4"}),
            (std::vector<std::string>{"end 0", "text 1: Close", "showdialog"}));
}

// With an error line shown, the cancelled run still waits for Close, given by the third action.
TEST_F(StartDialogFlow, CancelAfterErrorsWaitsForClose) {
  extraction = [] {
    ShowErrorLine("Cannot create %s", "x");
    RecordExitCode(ExitCode::CreateFailed);
    PollUntilStopped();
  };
  dialogs.actions = {{kCtlInstall}, {kCtlCancel, "", true}, {kCtlInstall}};
  EXPECT_EQ(Run(), 255);  // the abort's own code, not the merged one
  // Close is pressable: the button was disabled while the work ran.
  EXPECT_EQ(TraceOf({"end", "text 1", "enable 1", "showdialog"}),
            (std::vector<std::string>{"text 1: Close", "enable 1", "showdialog", "end 1"}));
  EXPECT_EQ(Dialog().stopRequest, 2);
}

// An abort from inside the extraction returns 2 for Fatal. Only Install is queued, so the final
// end 1 comes after the action queue is empty.
TEST_F(StartDialogFlow, AbortBeforeAnythingWasShownClosesByItself) {
  extraction = [] { AbortWithCode(ExitCode::Fatal); };
  dialogs.actions = {{kCtlInstall}};
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(TraceOf({"end", "text 1", "enable 1", "showdialog"}),
            (std::vector<std::string>{"text 1: Close", "enable 1", "showdialog", "end 1"}));
}

}  // namespace
}  // namespace zeq
