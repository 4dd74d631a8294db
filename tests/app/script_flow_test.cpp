// The start dialog's flow with the real script: which dialogs open, what
// they show and where the installation goes, by the script's commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "app/script_phase.h"
#include "app/sfx_settings.h"
#include "app/start_dialog.h"
#include "base/dialog_state.h"
#include "base/error_state.h"
#include "base/frontend.h"
#include "platform/process.h"
#include "scripted_dialogs.h"

namespace zeq {
namespace {

// Thrown by the process end hook, so a call that would end the process unwinds back into Run with
// the exit status instead of stopping the test binary.
struct Ended {
  int status;
};

class ScriptFlow : public ::testing::Test {
 protected:
  // Every global the flow reads is reset first, so each test starts from default settings, an
  // empty trace and no script output. current_ is set before the steps run so the captureless
  // lambdas below reach this test's script and dialogs.
  void SetUp() override {
    ResetSettings();
    ResetDialogState();
    ResetErrorState();
    ResetPollStamp();
    ScriptOutput() = ScriptTexts{};
    current_ = this;
    // The steps are static so the pointer handed to SetFlowSteps stays valid after SetUp returns.
    // The first step loads the test's script as text plus byte length. The second records
    // "extract" in the trace in place of a real extraction. The last runs the script phases.
    static const FlowSteps steps = {
        [] {
          ResetErrorState();
          Settings().scriptText = current_->script;
          Settings().scriptLength = static_cast<int32_t>(current_->script.size());
        },
        [] {
          current_->dialogs.Note("extract");
          ResetErrorState();
        },
        RunScriptPhase,
    };
    SetFlowSteps(&steps);
    // Turns a process end into an Ended exception that Run catches.
    SetProcessEndHook([](int status) { throw Ended{status}; });
    // Only the program name by default, so no command line switch is present unless a test calls
    // Args again.
    Args({"setup"});
  }
  // Clears the hooks so tests in other fixtures never run these lambdas or end through Ended.
  void TearDown() override {
    SetFlowSteps(nullptr);
    SetProcessEndHook(nullptr);
    SetFrontend(nullptr);
  }
  // argv_ holds pointers into the strings in args_, so both stay members for as long as the flow
  // may read the arguments, and argv_ is rebuilt whenever args_ changes.
  void Args(std::vector<std::string> args) {
    args_ = std::move(args);
    argv_.clear();
    for (auto& a : args_) argv_.push_back(a.data());
    os::SetArguments(static_cast<int>(argv_.size()), argv_.data());
  }
  // Returns the flow's own result, or the status passed to the end hook when the flow ends the
  // process.
  int Run() {
    try {
      return RunMainFlow(dialogs);
    } catch (const Ended& e) {
      return e.status;
    }
  }
  bool Traced(const std::string& entry) const {
    return std::find(dialogs.trace.begin(), dialogs.trace.end(), entry) != dialogs.trace.end();
  }
  // Keeps trace entries in their original order whose start matches any of the prefixes; rfind(p,
  // 0) == 0 is a prefix test. The break adds an entry once even when several prefixes match, e.g.
  // "license caption: Terms of use" matches only "license" here but would not be doubled if "lic"
  // were also given.
  std::vector<std::string> TraceOf(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> out;
    for (const auto& t : dialogs.trace)
      for (const char* p : prefixes)
        if (t.rfind(p, 0) == 0) {
          out.push_back(t);
          break;
        }
    return out;
  }

  test::ScriptedDialogs dialogs;
  std::string script;

 private:
  static inline ScriptFlow* current_ = nullptr;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

// Uses CRLF line ends like a script file; the License block runs from its brace line to the
// closing brace.
const char kLicenseScript[] =
    "Title=Tools setup\r\n"
    "Text=<b>Welcome</b>\r\n"
    "Path=.\\Sub\r\n"
    "License=Terms of use\r\n"
    "{\r\n"
    "Use it well.\r\n"
    "}\r\n";

// The start page shows the default intro before the script's dialog phase replaces caption,
// destination and text; the license opens after Install and ends with 1 (accepted) before
// extraction, and the relative path becomes the folder Sub.
TEST_F(ScriptFlow, TitleTextLicenseAndPathBeforeInstall) {
  script = kLicenseScript;
  dialogs.actions = {{kCtlInstall}};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(
      TraceOf({"caption", "show", "destination", "text 101", "choice", "license", "extract"}),
      (std::vector<std::string>{"destination: /start", "show: " + DefaultIntroText(),
                                "caption: Tools setup", "text 101: Sub", "choice: Sub",
                                "show: <b>Welcome</b>", "license", "license caption: Terms of use",
                                "license show: Use it well.\r\n", "license end 1", "extract"}));
  EXPECT_EQ(dialogs.createdFolders, std::vector<std::string>{"Sub"});
  EXPECT_EQ(dialogs.enteredFolder, "Sub");
}

// A license answer of 0 stops the run with 255 before any folder is created.
TEST_F(ScriptFlow, DeclinedLicenseExtractsNothingAndGives255) {
  script = kLicenseScript;
  dialogs.licenseAnswer = 0;
  dialogs.actions = {{kCtlInstall}};
  EXPECT_EQ(Run(), 255);
  EXPECT_FALSE(Traced("extract"));
  EXPECT_TRUE(dialogs.createdFolders.empty());
}

// Silent=1 needs no scripted action: neither the dialog nor the license is shown, and the trace
// goes straight to extraction and "end 1".
TEST_F(ScriptFlow, SilentOneInstallsWithoutDialogOrQuestion) {
  script = "Silent=1\r\nPath=.\\Sub\r\nLicense\r\n{\r\nTerms\r\n}\r\n";
  EXPECT_EQ(Run(), 0);  // no user action at all
  EXPECT_FALSE(Traced("license"));
  EXPECT_EQ(TraceOf({"show", "post", "extract", "end"}),
            (std::vector<std::string>{"extract", "end 1"}));
  EXPECT_EQ(dialogs.enteredFolder, "Sub");
}

// Silent=2 still shows the license, then disables the destination control and posts the start
// itself; 101 is disabled again after the post.
TEST_F(ScriptFlow, SilentTwoShowsTheDialogAndStartsWithTheDestinationLocked) {
  script = "Silent=2\r\nPath=.\\Sub\r\n";
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(TraceOf({"show", "license", "disable 101", "post", "extract"}),
            (std::vector<std::string>{"license", "license end 1", "disable 101", "post 1",
                                      "disable 101", "extract"}));
  EXPECT_EQ(dialogs.enteredFolder, "Sub");
}

TEST_F(ScriptFlow, LicenseDeclinedInSilentTwoStopsTheAutomaticStart) {
  script = "Silent=2\r\nLicense\r\n{\r\nTerms\r\n}\r\n";
  dialogs.licenseAnswer = 0;
  EXPECT_EQ(Run(), 255);
  EXPECT_FALSE(Traced("post 1"));
  EXPECT_FALSE(Traced("extract"));
}

// The question is asked, the OK answer counts as a refusal, and the run ends with 255 without
// posting a start.
TEST_F(ScriptFlow, TempModeLocksTheDestinationAndDeclinedQuestionStops) {
  script = "TempMode=Install now?\r\n";
  // The scripted dialogs answer every box with OK, which is not Yes.
  EXPECT_EQ(Run(), 255);
  EXPECT_TRUE(Settings().tempModeDeclined);
  EXPECT_FALSE(Traced("post 1"));
  EXPECT_FALSE(Traced("extract"));
}

// The /s switch suppresses the question; the destination is a temporary ZeqSFX folder even though
// the script also names Path.
TEST_F(ScriptFlow, SilentSwitchSkipsTheTempModeQuestion) {
  Args({"setup", "/s"});
  script = "TempMode=Install now?\r\nPath=.\\Sub\r\n";
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(Settings().tempModeDeclined);
  EXPECT_EQ(dialogs.enteredFolder.find("ZeqSFX") != std::string::npos, true)
      << dialogs.enteredFolder;
}

// Overwrite=2 is read in a later phase yet is already set when the run returns.
TEST_F(ScriptFlow, OverwriteSettingReachesTheExtraction) {
  script = "Overwrite=2\r\n";
  dialogs.actions = {{kCtlInstall}};
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Settings().skipAll);
}

}  // namespace
}  // namespace zeq
