/*
 * Keeps the merged exit code and the hooks for ending the process. RecordExitCode merges codes by
 * precedence. AbortWithCode runs the registered cleanup and the front end's end-of-work step
 * before leaving. The Report functions format error lines, and several of them end the process.
 * PollUserBreak reads the shared stop request and pumps window messages once its quiet period is
 * over.
 */
#include "base/error_state.h"

#include "base/dialog_state.h"
#include "base/format.h"
#include "base/frontend.h"
#include "base/message_log.h"
#include "base/messages.h"
#include "platform/file.h"
#include "platform/process.h"

namespace zeq {

namespace {

ExitCode gExitCode = ExitCode::Ok;
ProcessEndHook gEndHook = nullptr;
void (*gAbortCleanup)() = nullptr;
bool gPollStamped = false;
uint32_t gPollStamp = 0;

constexpr uint32_t kPollQuietMs = 101;

// The hook runs first. If it returns, the process still exits.
[[noreturn]] void EndProcess(int status) {
  if (gEndHook != nullptr) gEndHook(status);
  os::ExitProcess(status);
}

// Error lines keep the caller's view of the last OS error intact.
class LastErrorKeeper {
 public:
  LastErrorKeeper() : saved_(os::LastError()) {}
  // Only a nonzero saved value is written back; a saved zero is left alone.
  ~LastErrorKeeper() {
    if (saved_ != 0) os::SetLastError(saved_);
  }

 private:
  uint32_t saved_;
};

}  // namespace

// The CRC table is built on first use; the archive phases build it up front.
void ResetErrorState() {
  gExitCode = ExitCode::Ok;
}

// Warning and Cancelled replace only Ok, Fatal replaces Ok or Warning, and Ok never changes
// anything. Every other code always overwrites. For example, Warning then Fatal gives Fatal, Fatal
// then Warning stays Fatal, and Cancelled then Fatal stays Cancelled.
void RecordExitCode(ExitCode code) {
  switch (code) {
    case ExitCode::Warning:
    case ExitCode::Cancelled:
      if (gExitCode == ExitCode::Ok) gExitCode = code;
      break;
    case ExitCode::Fatal:
      if (gExitCode == ExitCode::Ok || gExitCode == ExitCode::Warning) gExitCode = code;
      break;
    case ExitCode::Ok:
      break;
    default:
      gExitCode = code;
      break;
  }
}

ExitCode RecordedExitCode() {
  return gExitCode;
}

// The order is record, close files through the registered cleanup, end-of-work step, then exit
// with `code` itself.
void AbortWithCode(ExitCode code) {
  RecordExitCode(code);
  if (gAbortCleanup != nullptr) gAbortCleanup();
  CurrentFrontend().EndOfWorkStep();
  EndProcess(static_cast<int>(code));
}

void ReportErrorV(const char* /*context*/, const char* format, va_list args) {
  // Lines are dropped once the stop request is nonzero.
  if (Dialog().stopRequest != 0 || format == nullptr || *format == '\0') return;
  LastErrorKeeper keep;
  char line[4096];
  FormatTextV(line, sizeof line, format, args);
  // The formatted text goes through "%s", so a percent sign inside a file name is not read as a
  // conversion.
  ShowErrorLine("%s", line);
}

void ReportError(const char* context, const char* format, ...) {
  va_list args;
  va_start(args, format);
  ReportErrorV(context, format, args);
  va_end(args);
}

void ReportOutOfMemory() {
  // Shown even after a stop request: the process ends because of it.
  ShowErrorLine(LoadMessage(kMsgNotEnoughMemory));
  AbortWithCode(ExitCode::OutOfMemory);
}

// Open and create failures only report and return; read, write and close failures below end the
// process.
void ReportOpenFailure(const char* name) {
  ReportError(name, LoadMessage(kMsgCannotOpen), name);
}

void ReportCreateFailure(const char* name) {
  ReportError(name, LoadMessage(kMsgCannotCreate), name);
}

void ReportReadFailure(const char* name) {
  ReportError(name, LoadMessage(kMsgReadError), name);
  AbortWithCode(ExitCode::Fatal);
}

void ReportWriteFailure(const char* name) {
  ReportError(name, LoadMessage(kMsgWriteError), name);
  AbortWithCode(ExitCode::WriteFailed);
}

void ReportCloseFailure(const char* name) {
  ReportError(name, LoadMessage(kMsgCloseError), name);
  AbortWithCode(ExitCode::Fatal);
}

// A seek failure ends the process without showing any line.
void ReportSeekFailure(const char* /*name*/) {
  AbortWithCode(ExitCode::Fatal);
}

bool AskRetryAfterWriteFailure(const char* name) {
  LastErrorKeeper keep;
  char text[1280];
  FormatText(text, sizeof text, LoadMessage(kMsgWriteError), name);
  int32_t answer = CurrentFrontend().ShowMessageBox(text, LoadMessage(kMsgError),
                                                    kBoxRetryCancel | kBoxExclamation);
  // Only Retry gives true. The no-window front end answers Cancel, so there it always gives false.
  return answer == kAnswerRetry;
}

// The stamp is taken once and never moved, so every call made at least 101 ms after the first one
// checks the stop request and pumps a message. Unsigned subtraction keeps the elapsed time right
// across a wrap of the tick count.
void PollUserBreak() {
  uint32_t now = os::TickCount();
  if (!gPollStamped) {
    gPollStamped = true;
    gPollStamp = now;
  }
  if (now - gPollStamp < kPollQuietMs) return;
  if (Dialog().stopRequest != 0) AbortWithCode(ExitCode::Cancelled);
  CurrentFrontend().PumpOneMessage();
}

void SetProcessEndHook(ProcessEndHook hook) {
  gEndHook = hook;
}
void SetAbortCleanup(void (*cleanup)()) {
  gAbortCleanup = cleanup;
}
// The next PollUserBreak call takes a fresh stamp and starts a new quiet period.
void ResetPollStamp() {
  gPollStamped = false;
}

}  // namespace zeq
