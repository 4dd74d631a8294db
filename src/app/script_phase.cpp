/*
 * Interprets the archive comment as a script of keyword=value lines, once for each phase.
 * RunScriptPhase walks the whole text every time it is called, splits each value into six
 * comma-separated fields and dispatches on the keyword. Most commands act only in their own phase,
 * while Silent and Overwrite act in every phase. Commands write into the shared settings, into the
 * file-wide ScriptTexts that the dialogs read through ScriptOutput, and into the given window when
 * there is one.
 */
#include "app/script_phase.h"

#include <string>

#include "app/install_actions.h"
#include "app/script_text.h"
#include "app/sfx_settings.h"
#include "base/dialog_state.h"
#include "base/frontend.h"
#include "base/message_log.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/environment.h"
#include "platform/fs.h"

namespace zeq {

namespace {

// Text appends to it across commands, and License replaces it; nothing in this file clears it.
ScriptTexts gTexts;

// In this order: the position is the command's number.
enum Command {
  kDelete,
  kText,
  kTitle,
  kPath,
  kSilent,
  kOverwrite,
  kSetup,
  kTempMode,
  kLicense,
  kPresetup,
  kExtSign,
  kShortcut,
  kSavePath,
  kCommandCount,
};
// Indexed by Command, so the order must match the enum.
constexpr const char* kKeywords[kCommandCount] = {
    "Delete",   "Text",    "Title",    "Path",    "Silent",   "Overwrite", "Setup",
    "TempMode", "License", "Presetup", "ExtSign", "Shortcut", "SavePath",
};

int FindCommand(const std::string& keyword) {
  // The whole keyword must match, letter case aside; nothing is trimmed.
  for (int i = 0; i < kCommandCount; ++i)
    if (CompareNoCase(keyword.c_str(), kKeywords[i]) == 0) return i;
  // Unknown keywords return -1 and fall to the switch's default.
  return -1;
}

bool StartsWithCurrentFolder(const std::string& p) {
  return p.size() >= 2 && p[0] == '.' && IsPathSeparator(p[1]);
}

// The destination a Path value names (before a remembered one may replace it).
std::string ResolveScriptPath(const std::string& value) {
  std::string p = value;
  // Only an opening quote is dropped here; a closing one is removed from the resolved destination
  // at the end.
  if (!p.empty() && p[0] == '"') p.erase(0, 1);
  std::string destination;
  const bool drive = p.size() >= 2 && p[1] == ':';
  // Example: on a system without drive roots, "C:\Tools" loses "C:\" and then resolves as "Tools"
  // under the programs folder.
  if (drive && !os::DriveLettersAreRoots()) {
    // No drive letters here: the rest names a folder under the programs folder.
    std::string rest = p.substr(2);
    while (!rest.empty() && IsPathSeparator(rest[0])) rest.erase(0, 1);
    ShowInfoLine("Path %s: drive letters have no meaning on this system", p.c_str());
    p = rest;
  }
  if (StartsWithCurrentFolder(p)) {
    // ".\Data" gives "Data", a folder relative to the current one.
    destination = p.substr(2);
  } else if ((!p.empty() && IsPathSeparator(p[0])) || (drive && os::DriveLettersAreRoots())) {
    destination = p;
  } else {
    // Example: "App" becomes the programs folder plus "\App".
    destination = os::ProgramFilesFolder();
    if (!destination.empty() && !IsPathSeparator(destination.back())) destination += '\\';
    destination += p;
  }
  size_t lastQuote = destination.rfind('"');
  if (lastQuote != std::string::npos && lastQuote + 1 == destination.size()) {
    destination.pop_back();
  }
  return destination;
}

void PathCommand(DialogWindow* window, const std::string& value) {
  SfxSettings& s = Settings();
  std::string destination = ResolveScriptPath(value);
  // scriptPath keeps the script's own value, which SaveDestination uses as the key; a remembered
  // destination replaces only the local copy.
  s.scriptPath = destination;
  if (s.savePath) LoadSavedDestination(s.scriptPath, destination);
  if (window == nullptr) return;
  window->SetControlText(kCtlDestination, destination.c_str());
  // The list offers the script's path, and also the remembered one when it differs.
  window->AddListItem(kCtlDestination, s.scriptPath.c_str());
  if (destination != s.scriptPath) window->AddListItem(kCtlDestination, destination.c_str());
}

void SilentCommand(const std::string& value) {
  SfxSettings& s = Settings();
  // Fully silent stays fully silent.
  if (s.silentMode == 1) return;
  // A leading digit becomes the mode as it stands, so "Silent=1" gives 1; a missing value or a
  // non-digit gives 2.
  s.silentMode = !value.empty() && IsDecimalDigit(value[0]) ? value[0] - '0' : 2;
}

void OverwriteCommand(const std::string& value) {
  SfxSettings& s = Settings();
  // A bare Overwrite means 1; characters other than 0, 1 and 2 leave both flags unchanged.
  char c = value.empty() ? '1' : value[0];
  if (c == '1') {
    s.overwriteAll = true;
    s.skipAll = false;
  } else if (c == '0') {
    s.overwriteAll = false;
    s.skipAll = false;
  } else if (c == '2') {
    s.skipAll = true;
    s.overwriteAll = false;
  }
}

void AskTempModeQuestion(DialogWindow* window, const std::string& value,
                         const std::string (&fields)[6]) {
  std::string question = value;
  std::string title;
  // A value without commas may carry its title after '@': "Continue?@Setup" asks "Continue?" with
  // the title "Setup".
  if (value.find(',') == std::string::npos) {
    size_t at = value.find('@');
    if (at != std::string::npos) {
      title = value.substr(at + 1);
      question = value.substr(0, at);
    }
  }
  // Without an '@' title, fields 0 and 1 supply the question and the title.
  if (title.empty()) {
    question = fields[0];
    title = fields[1];
  }
  UnescapeQuestion(question);
  int32_t answer =
      CurrentFrontend().ShowMessageBox(question.c_str(), title.c_str(), kBoxYesNo | kBoxQuestion);
  // Any answer but Yes stops the run and closes the window.
  if (answer != kAnswerYes) {
    Settings().tempModeDeclined = true;
    Dialog().stopRequest = 1;
    if (window != nullptr) window->EndDialog(1);
  }
}

void TempModeCommand(DialogWindow* window, ScriptPhase phase, const std::string& value,
                     const std::string (&fields)[6]) {
  SfxSettings& s = Settings();
  if (phase == ScriptPhase::PhaseInitial) {
    // An explicit Silent mode is kept; only the interactive mode 0 becomes mode 2.
    if (s.silentMode == 0) s.silentMode = 2;
    s.tempMode = true;
    return;
  }
  if (phase != ScriptPhase::PhaseAccepted) return;
  // The folder is created by the Install command like any destination.
  std::string folder = ChooseTempFolder();
  if (window != nullptr) window->SetControlText(kCtlDestination, folder.c_str());
  // The question is asked only when there is a value and silence did not come from the command
  // line.
  if (!value.empty() && !s.silentFromCommandLine) AskTempModeQuestion(window, value, fields);
}

void TextCommand(const std::string& value, bool hasValue, const char* nextLine) {
  std::optional<std::string>& intro = gTexts.introText;
  if (intro) {
    *intro += "<br>";
  } else {
    intro.emplace();
  }
  *intro += hasValue ? value : ReadTextBlock(nextLine);
}

void LicenseCommand(DialogWindow* window, const std::string& value, const char* nextLine) {
  if (!value.empty() && window != nullptr) window->SetCaption(value.c_str());
  // The license text is always read from the block after the command, even when the command has a
  // value.
  gTexts.licenseText = ReadTextBlock(nextLine);
}

}  // namespace

void RunScriptPhase(DialogWindow* window, const char* scriptText, ScriptPhase phase) {
  if (scriptText == nullptr) return;
  std::string keyword, value;
  std::string fields[6];
  bool hasValue = false;
  const char* line = scriptText;
  for (;;) {
    const char* next = ReadScriptLine(line, keyword, &value, &hasValue);
    if (next == nullptr) break;
    const char* field = value.c_str();
    // Once SplitField returns null, the later calls clear their fields, so all six hold only this
    // line's fields.
    for (std::string& f : fields) field = SplitField(field, f);

    // Block lines are read again as commands: the loop goes on from the
    // line after the command in every case.
    switch (FindCommand(keyword)) {
      case kDelete:
        if (phase == ScriptPhase::PhaseBeforeExtract) DeleteByMask(value);
        break;
      case kText:
        if (phase == ScriptPhase::PhaseDialog) TextCommand(value, hasValue, next);
        break;
      case kTitle:
        if (phase == ScriptPhase::PhaseDialog && window != nullptr) {
          window->SetCaption(value.c_str());
        }
        break;
      case kPath:
        if (phase == ScriptPhase::PhaseDialog) PathCommand(window, value);
        break;
      case kSilent:
        SilentCommand(value);
        break;
      case kOverwrite:
        OverwriteCommand(value);
        break;
      case kSetup:
        // Setup runs without waiting in the final phase, while Presetup waits and runs before
        // extraction.
        if (phase == ScriptPhase::PhaseFinal) RunProgram(value, false);
        break;
      case kTempMode:
        TempModeCommand(window, phase, value, fields);
        break;
      case kLicense:
        if (phase == ScriptPhase::PhaseLicense) LicenseCommand(window, value, next);
        break;
      case kPresetup:
        if (phase == ScriptPhase::PhaseInstall) RunProgram(value, true);
        break;
      case kShortcut:
        if (phase == ScriptPhase::PhaseAfterExtract) MakeShortcut(fields);
        break;
      case kSavePath:
        if (phase == ScriptPhase::PhaseInitial) Settings().savePath = true;
        break;
      case kExtSign:
      default:
        break;
    }
    line = next;
  }
}

ScriptTexts& ScriptOutput() {
  return gTexts;
}

}  // namespace zeq
