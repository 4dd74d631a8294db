// Process-wide error accounting: the exit code with its precedence rule, the
// error lines, the fatal end of the process and the periodic stop check.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace zeq {

enum class ExitCode : int32_t {
  Ok = 0,
  Warning = 1,
  Fatal = 2,
  DamagedData = 3,
  WriteFailed = 5,
  OpenFailed = 6,
  OutOfMemory = 8,
  CreateFailed = 9,
  Cancelled = 255,
};

// Sets the code to Ok (start of each archive phase).
void ResetErrorState();
void RecordExitCode(ExitCode code);
ExitCode RecordedExitCode();

// Records the code, closes every open file, runs the end-of-work step, then
// ends the process with `code` itself (not the merged one). Never returns.
[[noreturn]] void AbortWithCode(ExitCode code);

// Formats one error line (wsprintf subset, output capped at 1024 characters)
// and shows it; silent once a stop was requested or when the format is empty.
void ReportError(const char* context, const char* format, ...);
void ReportErrorV(const char* context, const char* format, va_list args);

[[noreturn]] void ReportOutOfMemory();
void ReportOpenFailure(const char* name);
void ReportCreateFailure(const char* name);
[[noreturn]] void ReportReadFailure(const char* name);
[[noreturn]] void ReportWriteFailure(const char* name);
[[noreturn]] void ReportCloseFailure(const char* name);
[[noreturn]] void ReportSeekFailure(const char* name);
bool AskRetryAfterWriteFailure(const char* name);

// Checks the stop request and keeps the window responsive; quiet for the
// first 100 ms after its first call.
void PollUserBreak();

// The open-file table registers how to close (and delete unfinished) files
// when the process ends early.
void SetAbortCleanup(void (*cleanup)());

// Test support: the process end is replaced by this hook when set. The hook
// must not return (tests throw from it inside their own module or longjmp).
using ProcessEndHook = void (*)(int status);
void SetProcessEndHook(ProcessEndHook hook);
// Test support: forget the PollUserBreak stamp.
void ResetPollStamp();

}  // namespace zeq
