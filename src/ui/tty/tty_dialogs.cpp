/*
 * Implements the dialog interface on a terminal. RunStartDialog and RunLicenseDialog pass each
 * answer, posted command or Ctrl-C to the shared dialog logic as a control command until that
 * logic ends the dialog. Render draws the caption and text once, and after that Quiet stops hiding
 * output. The progress bar is redrawn in place on one line, and EraseProgress clears it before
 * other output. Without a terminal on the input, the questions here return a fixed answer instead
 * of waiting.
 */
#include "ui/tty/tty_dialogs.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "app/license_dialog.h"
#include "app/sfx_settings.h"
#include "app/start_dialog.h"
#include "base/dialog_state.h"
#include "base/frontend.h"
#include "base/messages.h"
#include "html/html_text.h"
#include "ui/tty/terminal.h"
#include "ui/tty/tty_messages.h"
#include "ui/tty/tty_question.h"

namespace zeq {

namespace {

constexpr int kBarWidth = 40;

// What a text control shows for a text: HTML made plain; a plain text keeps
// its paragraphs and loses its single line ends, as in the dialog.
std::string PlainForTerminal(const char* text) {
  // Plain text goes through HTML and back, so paragraphs and joined lines match HTML text;
  // carriage returns and trailing line ends and spaces are then removed.
  std::string plain =
      LooksLikeHtml(text) ? HtmlToPlainText(text) : HtmlToPlainText(PlainTextToHtml(text).c_str());
  std::string out;
  for (char c : plain)
    if (c != '\r') out += c;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string Heading(const std::string& caption) {
  return "== " + caption + " ==\n\n";
}

// The text's lines, long ones broken at blanks to fit `width` columns
// (counted in bytes: a multi-byte character may end a line early).
std::vector<std::string> WrapLines(const std::string& text, int width) {
  std::vector<std::string> out;
  size_t start = 0;
  // The <= keeps a last empty piece, so empty text gives one empty line and a trailing line end
  // adds one.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string rest = text.substr(start, end - start);
    while (rest.size() > static_cast<size_t>(width)) {
      // Breaks at the last blank within width and drops it; example: "abc def ghi" at width 5
      // gives abc, def, ghi. With no usable blank the cut is exactly width bytes.
      size_t cut = rest.rfind(' ', static_cast<size_t>(width));
      if (cut == std::string::npos || cut == 0) cut = static_cast<size_t>(width);
      out.push_back(rest.substr(0, cut));
      rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(rest);
    start = end + 1;
  }
  return out;
}

// Stands in for the license window: it keeps the caption, the plain text and the result, which
// stays -1 until EndDialog.
class TtyLicense : public DialogWindow {
 public:
  void* Handle() override { return this; }
  void SetCaption(const char* text) override { caption = text; }
  void SetControlText(int32_t, const char*) override {}
  void EnableControl(int32_t, bool) override {}
  void ShowText(const char* t) override { text = PlainForTerminal(t); }
  void EndDialog(int32_t r) override { result = r; }

  std::string caption = tty::DialogText("LICENSEDLG", "License");
  std::string text;
  int32_t result = -1;
};

}  // namespace

TtyDialogs::TtyDialogs()
    : caption_("Ombrel self-extracting archive"),
      installLabel_("Install"),
      interactive_(tty::InputIsTerminal()),
      outTerminal_(tty::OutputIsTerminal()),
      errTerminal_(tty::ErrorIsTerminal()) {}

bool TtyDialogs::Quiet() const {
  // Silent mode hides output only until the dialog has been drawn.
  return Settings().silentMode == 1 && !rendered_;
}

void TtyDialogs::SetUp() {
  tty::CatchInterrupt();
}
void TtyDialogs::TearDown() {
  EraseProgress();
  tty::ReleaseInterrupt();
}

void TtyDialogs::SetControlText(int32_t id, const char* text) {
  if (id == kCtlInstall) installLabel_ = text;
  if (id == kCtlDestination) destination_ = text;
}

void TtyDialogs::EnableControl(int32_t id, bool enable) {
  if (id == kCtlDestination) destinationEnabled_ = enable;
  if (id == kCtlBrowse) browseEnabled_ = enable;
}

void TtyDialogs::ShowText(const char* text) {
  text_ = PlainForTerminal(text);
}

void TtyDialogs::EndDialog(int32_t result) {
  ended_ = true;
  result_ = result;
}

void TtyDialogs::Render() {
  if (rendered_) return;
  rendered_ = true;
  std::string screen = Heading(caption_);
  if (!text_.empty()) screen += text_ + "\n\n";
  tty::WriteOut(screen);
}

void TtyDialogs::ShowDialog() {
  Render();
}

int32_t TtyDialogs::RunStartDialog() {
  ended_ = false;
  // The block is loaded by now; the script may still set its own caption.
  caption_ = tty::DialogText("STARTDLG", "Ombrel self-extracting archive");
  installLabel_ = tty::DialogText("STARTDLG", "Install");
  StartDialogInit(*this);
  while (!ended_) HandleNextCommand();
  return result_;
}

void TtyDialogs::HandleNextCommand() {
  int32_t id;
  // Queued commands come first, then a pending Ctrl-C as Cancel, and only then a question to the
  // user.
  if (!posted_.empty()) {
    // A posted command runs once the dialog is up.
    if (!Quiet()) Render();
    id = posted_.front();
    posted_.pop_front();
  } else if (tty::TakeInterrupt()) {
    id = kCtlCancel;
  } else {
    id = AskUser();
  }
  StartDialogCommand(*this, id);
}

int32_t TtyDialogs::AskUser() {
  // A finished dialog is closing after a report: without a terminal it closes at once with
  // Install; otherwise any line closes it and end of input cancels.
  const bool closing = Dialog().finished;
  if (!interactive_) {
    // Nobody can press Install; after a report the log has been written.
    if (!closing) TellNoTerminal();
    return closing ? kCtlInstall : kCtlCancel;
  }
  Render();
  EraseProgress();
  std::string line;
  if (closing) {
    tty::WriteOut(tty::MakeQuestion(kMsgCloseQuestion, {installLabel_}, 0).text);
    return tty::ReadLine(line) == tty::ReadResult::Line ? kCtlInstall : kCtlCancel;
  }
  // Browse is offered only when the destination or Browse control is enabled and no command-line
  // destination has fixed it.
  const bool canBrowse = (browseEnabled_ || destinationEnabled_) && !destinationForced_;
  const std::string cancel = tty::DialogText("STARTDLG", "Cancel");
  // The answers after Install: Browse (when it can be used) and Cancel.
  const tty::Question q =
      canBrowse
          ? tty::MakeQuestion(kMsgStartQuestion,
                              {installLabel_, tty::DialogText("STARTDLG", "Bro&wse..."), cancel}, 2)
          : tty::MakeQuestion(kMsgStartQuestionFixed, {installLabel_, cancel}, 1);
  while (true) {
    tty::WriteOut(tty::DialogText("STARTDLG", "&Destination folder") + ": " +
                  tty::NativePath(destination_) + "\n" + q.text);
    tty::ReadResult r = tty::ReadLine(line);
    if (r != tty::ReadResult::Line) {
      tty::WriteOut("\n");
      return kCtlCancel;
    }
    // An empty line is Install; the letters index only the answers after it, so with Browse 0 is
    // Browse and 1 Cancel, without it 0 is Cancel. Any other line asks again.
    if (line.empty()) return kCtlInstall;
    const int answer = tty::AnswerOf(line, q.letters);
    if (answer == (canBrowse ? 1 : 0)) return kCtlCancel;
    if (answer == 0 && canBrowse) return kCtlBrowse;
  }
}

int32_t TtyDialogs::RunLicenseDialog() {
  TtyLicense license;
  LicenseDialogInit(license);
  // A result set during init is returned without asking.
  if (license.result >= 0) return license.result;
  // No one at the terminal can accept a license.
  if (!interactive_) {
    TellNoTerminal();
    return 0;
  }
  EraseProgress();
  // A page at a time, so that the start of a long license stays readable.
  int rows, columns;
  tty::TerminalSize(rows, columns);
  // Leaves three rows for the prompt; 24 rows give pages of 21 lines, and 6 rows or fewer give 3.
  const int pageRows = rows > 6 ? rows - 3 : 3;
  tty::WriteOut(Heading(license.caption));
  std::string line;
  // One question: Accept, Decline, or (any other line) nothing decided yet;
  // the end of input declines.
  const tty::Question q = tty::MakeQuestion(
      kMsgLicenseQuestion,
      {tty::DialogText("LICENSEDLG", "Accept"), tty::DialogText("LICENSEDLG", "Decline")}, 2);
  // Accept sends Install, and Decline or end of input sends Cancel, to the license logic; any
  // other line decides nothing and the next page follows.
  auto AskLicenseAnswer = [&](const std::string& prompt) {
    tty::WriteOut(prompt);
    if (tty::ReadLine(line) != tty::ReadResult::Line) {
      tty::WriteOut("\n");
      LicenseDialogCommand(license, kCtlCancel);
      return;
    }
    const int answer = tty::AnswerOf(line, q.letters);
    if (answer == 0) LicenseDialogCommand(license, kCtlInstall);
    if (answer == 1) LicenseDialogCommand(license, kCtlCancel);
  };
  const std::vector<std::string> lines = WrapLines(license.text, columns > 2 ? columns - 1 : 1);
  size_t at = 0;
  while (license.result < 0 && at < lines.size()) {
    std::string page;
    for (int used = 0; used < pageRows && at < lines.size(); ++used) page += lines[at++] + "\n";
    tty::WriteOut(page);
    if (at >= lines.size()) break;
    AskLicenseAnswer(LoadMessage(kMsgLicenseMore) + q.text);
  }
  if (license.result < 0) tty::WriteOut("\n");
  // After the last page the question repeats until the logic has set a result.
  while (license.result < 0) {
    AskLicenseAnswer(q.text);
  }
  tty::WriteOut("\n");
  return license.result;
}

void TtyDialogs::AppendLogLine(bool bold, const char* text) {
  EraseProgress();
  if (bold) {
    // Error lines reach stderr even in a quiet run; other lines are hidden while Quiet holds.
    tty::WriteErr(tty::NativePath(text) + "\n", true);
  } else if (!Quiet()) {
    tty::WriteOut(tty::NativePath(text) + "\n");
  }
  // Redrawn by the next progress step.
}

void TtyDialogs::TellNoTerminal() {
  if (toldNoTerminal_) return;
  toldNoTerminal_ = true;
  EraseProgress();
  tty::WriteErr(std::string(LoadMessage(kMsgNoTerminal)) + "\n", false);
}

void TtyDialogs::SetProgress(uint32_t percent) {
  // Redrawn only when the value changes; EraseProgress sets progress_ to -1 so the next call draws
  // again.
  if (!outTerminal_ || Quiet() || static_cast<int32_t>(percent) == progress_) return;
  progress_ = static_cast<int32_t>(percent);
  // Example: 50 percent fills 20 of the 40 cells; the leading carriage return draws over the
  // previous bar.
  int filled = static_cast<int>(percent) * kBarWidth / 100;
  std::string bar = "\r[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
                    std::to_string(percent) + "%";
  tty::WriteOut(bar);
}

void TtyDialogs::EraseProgress() {
  if (progress_ < 0) return;
  tty::WriteOut("\r\033[K");
  progress_ = -1;
}

int32_t TtyDialogs::ShowMessageBox(const char* text, const char* caption, uint32_t style) {
  EraseProgress();
  tty::WriteErr(std::string(caption) + ": " + tty::NativePath(text) + "\n", false);
  // The low four bits choose the buttons; any style but retry-cancel or yes-no only prints the
  // message and returns OK.
  uint32_t buttons = style & 0x0F;
  if (buttons != kBoxRetryCancel && buttons != kBoxYesNo) return kAnswerOk;
  const bool retry = buttons == kBoxRetryCancel;
  // Without a terminal the negative answer is taken, Cancel or No; end of input below does the
  // same, and unknown lines ask again.
  if (!interactive_) return retry ? kAnswerCancel : kAnswerNo;
  const tty::Question q = tty::MakeQuestion(retry ? kMsgRetryQuestion : kMsgYesNoQuestion, {}, 2);
  const int32_t answers[2] = {retry ? kAnswerRetry : kAnswerYes, retry ? kAnswerCancel : kAnswerNo};
  std::string line;
  while (true) {
    tty::WriteOut(q.text);
    if (tty::ReadLine(line) != tty::ReadResult::Line) {
      tty::WriteOut("\n");
      return answers[1];
    }
    const int answer = tty::AnswerOf(line, q.letters);
    if (answer >= 0) return answers[answer];
  }
}

bool TtyDialogs::BrowseForFolder(const char* title, std::string& path) {
  if (!interactive_) return false;
  tty::WriteOut(std::string(title) + " [" + path + "]: ");
  std::string line;
  if (tty::ReadLine(line) != tty::ReadResult::Line) {
    tty::WriteOut("\n");
    return false;
  }
  // An empty line keeps the path and reports no change.
  if (line.empty()) return false;
  path = line;
  return true;
}

void TtyDialogs::PumpOneMessage() {
  // A Ctrl-C during the work becomes the Cancel command, but only while ended_ is false.
  if (!ended_ && tty::TakeInterrupt()) StartDialogCommand(*this, kCtlCancel);
}

void TtyDialogs::WaitForMessage() {
  HandleNextCommand();
}

std::string TtyDialogs::CurrentFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

void TtyDialogs::CreateFolders(const std::string& path) {
  std::string native = tty::NativePath(path);
  for (size_t i = 1; i <= native.size(); ++i) {
    // Each prefix ending before a '/' and then the whole path are created in turn; starting at 1
    // skips the empty prefix of an absolute path, and failures such as existing folders are
    // ignored.
    if (i == native.size() || native[i] == '/') ::mkdir(native.substr(0, i).c_str(), 0777);
  }
}

bool TtyDialogs::EnterFolder(const std::string& path) {
  if (path.empty() || ::chdir(tty::NativePath(path).c_str()) != 0) return false;
  installedInto_ = CurrentFolder();
  return true;
}

void TtyDialogs::ForceDestination(const std::string& path) {
  destination_ = path;
  // From here on SetDestinationText leaves the destination alone.
  destinationForced_ = true;
}

}  // namespace zeq
