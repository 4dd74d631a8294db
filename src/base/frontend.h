// The calls the core makes upward into whatever shows things to the user:
// the Windows dialogs, the terminal, or nothing at all (archiver, tests).
// The front end of the running program installs itself with SetFrontend.
#pragma once

#include <cstdint>

namespace zeq {

// Message box styles and answers, as the core asks for them.
enum : uint32_t {
  kBoxOk = 0x00,
  kBoxRetryCancel = 0x05,
  kBoxYesNo = 0x04,
  kBoxExclamation = 0x30,
  kBoxQuestion = 0x20,
};
enum : int32_t {
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerRetry = 4,
  kAnswerYes = 6,
  kAnswerNo = 7,
};

class Frontend {
 public:
  virtual ~Frontend() = default;
  // One line of the message log; error lines are bold (and dark red).
  virtual void AppendLogLine(bool bold, const char* text) = 0;
  // Handles at most one pending window message (Cancel clicks arrive here).
  virtual void PumpOneMessage() {}
  // A modal message box owned by the start dialog when it exists.
  virtual int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style) = 0;
  // Position reached in the current archive file of `total` bytes.
  virtual void ShowProgress(int64_t /*total*/, int64_t /*position*/) {}
  // Part of the fatal end: lets the user read the log before the process ends.
  virtual void EndOfWorkStep() {}
};

// A front end with no window: lines go to the standard error stream and
// questions take the answer of a box that cannot be shown (Cancel / No).
class NoWindowFrontend : public Frontend {
 public:
  void AppendLogLine(bool bold, const char* text) override;
  int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style) override;
  bool quiet = false;  // drop log lines (used by tests)
};

Frontend& CurrentFrontend();
// Null restores the built-in no-window front end.
void SetFrontend(Frontend* frontend);

}  // namespace zeq
