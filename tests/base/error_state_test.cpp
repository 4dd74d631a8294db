/*
 * Checks the process-wide exit-code state: how a newly recorded code merges with the one already
 * held, how aborts and the file-failure reporters end the process, and when error lines reach the
 * frontend. Each test builds a RecordingFrontend that captures error lines, message boxes, queued
 * answers and message pumps. An ended process is observed as a thrown ProcessEnded carrying the
 * end status, or as the status that test::EndStatusOf returns. Dialog() holds the shared stop
 * request and shown-error count that several tests set and read.
 */
#include "base/error_state.h"

#include <gtest/gtest.h>

#include "base/message_log.h"
#include "platform/file.h"
#include "platform/process.h"
#include "support/recording_frontend.h"

namespace zeq {
namespace {

using test::ProcessEnded;
using test::RecordingFrontend;

// Short aliases keep each row of the precedence table to a single line.
constexpr ExitCode kOk = ExitCode::Ok, kWarn = ExitCode::Warning, kFatal = ExitCode::Fatal,
                   kDamaged = ExitCode::DamagedData, kWrite = ExitCode::WriteFailed,
                   kOpen = ExitCode::OpenFailed, kMem = ExitCode::OutOfMemory,
                   kCreate = ExitCode::CreateFailed, kCancel = ExitCode::Cancelled;

TEST(ErrorState, PrecedenceTable) {
  struct Case {
    ExitCode before, recorded, after;
  };
  // Rows read as before, recorded, expected; the merge is no simple ranking, since DamagedData
  // then CreateFailed gives CreateFailed while CreateFailed then DamagedData gives DamagedData,
  // and Ok never lowers a held code.
  const Case cases[] = {
      {kOk, kWarn, kWarn},        {kDamaged, kWarn, kDamaged},   {kDamaged, kCreate, kCreate},
      {kCreate, kFatal, kCreate}, {kCancel, kDamaged, kDamaged}, {kWarn, kFatal, kFatal},
      {kOk, kCancel, kCancel},    {kWarn, kCancel, kWarn},       {kCancel, kWarn, kCancel},
      {kFatal, kWarn, kFatal},    {kCancel, kFatal, kCancel},    {kFatal, kOpen, kOpen},
      {kMem, kWrite, kWrite},     {kCreate, kDamaged, kDamaged}, {kDamaged, kOk, kDamaged},
  };
  RecordingFrontend ui;
  for (const Case& c : cases) {
    // Reset before each row so the code left by the previous row does not take part in this merge.
    ResetErrorState();
    RecordExitCode(c.before);
    RecordExitCode(c.recorded);
    // The pair is streamed as integers so a failing row can be identified in the output.
    EXPECT_EQ(RecordedExitCode(), c.after)
        << static_cast<int>(c.before) << " then " << static_cast<int>(c.recorded);
  }
}

// The abort must record nothing new: the status is that of the given code, while the held
// DamagedData survives, the cleanup runs once and the frontend sees one end-of-work step.
TEST(ErrorState, AbortEndsWithItsOwnCodeAfterRecordingAndCleanup) {
  RecordingFrontend ui;
  // Static so the captureless lambda passed to SetAbortCleanup can reach it; reset to zero because
  // a static keeps its value when the test is repeated.
  static int cleanups;
  cleanups = 0;
  SetAbortCleanup([] { ++cleanups; });
  RecordExitCode(kDamaged);
  try {
    AbortWithCode(kFatal);
    FAIL() << "AbortWithCode returned";
  } catch (const ProcessEnded& e) {
    EXPECT_EQ(e.status, 2);  // the code given, not the merged one
  }
  EXPECT_EQ(RecordedExitCode(), kDamaged);
  EXPECT_EQ(cleanups, 1);
  EXPECT_EQ(ui.endOfWorkSteps, 1);
  // Cleared so later tests that abort do not run this counter.
  SetAbortCleanup(nullptr);
}

TEST(ErrorState, ReportErrorIsSilentAfterStopButOutOfMemoryIsNot) {
  RecordingFrontend ui;
  ReportError("a.zeq", "Cannot open %s", "x.txt");
  ASSERT_EQ(ui.ErrorLines().size(), 1u);
  EXPECT_EQ(ui.ErrorLines()[0], "Cannot open x.txt");
  EXPECT_EQ(Dialog().shownErrors, 1);

  // With a stop requested, ordinary errors are dropped, but running out of memory is still shown
  // and ends the process with status 8.
  Dialog().stopRequest = 1;
  ReportError("a.zeq", "Cannot open %s", "y.txt");
  EXPECT_EQ(ui.ErrorLines().size(), 1u);
  EXPECT_EQ(test::EndStatusOf([] { ReportOutOfMemory(); }), 8);
  ASSERT_EQ(ui.ErrorLines().size(), 2u);
  EXPECT_EQ(ui.ErrorLines()[1], "Not enough memory");
}

// An empty format writes nothing and is not counted; a null line is counted without writing, while
// an empty line is neither.
TEST(ErrorState, EmptyOrAbsentFormats) {
  RecordingFrontend ui;
  ReportError("a", "");
  EXPECT_TRUE(ui.lines.empty());
  EXPECT_EQ(Dialog().shownErrors, 0);
  ShowErrorLine(nullptr);  // counts without writing
  EXPECT_TRUE(ui.lines.empty());
  EXPECT_EQ(Dialog().shownErrors, 1);
  ShowErrorLine("");
  EXPECT_EQ(Dialog().shownErrors, 1);
}

TEST(ErrorState, LastErrorSurvivesReportsAndRetryBox) {
  RecordingFrontend ui;
  os::SetLastError(5);
  ReportError("a", "Read error in the file %s", "f");
  EXPECT_EQ(os::LastError(), 5u);
  // The queued Retry answer makes the first ask return true; with the queue empty the second ask
  // returns false.
  ui.answers.push_back(kAnswerRetry);
  os::SetLastError(7);
  EXPECT_TRUE(AskRetryAfterWriteFailure("out.bin"));
  EXPECT_EQ(os::LastError(), 7u);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].caption, "Error");
  EXPECT_EQ(ui.boxes[0].text, "Write error in the file out.bin. Probably the disk is full");
  EXPECT_EQ(ui.boxes[0].style, 0x35u);
  EXPECT_FALSE(AskRetryAfterWriteFailure("out.bin"));  // Cancel
}

TEST(ErrorState, FileFailuresEndTheProcessWithTheirCodes) {
  struct Case {
    void (*report)(const char*);
    int status;
    const char* line;
  };
  const Case cases[] = {
      {[](const char* n) { ReportReadFailure(n); }, 2, "Read error in the file f"},
      {[](const char* n) { ReportWriteFailure(n); }, 5,
       "Write error in the file f. Probably the disk is full"},
      {[](const char* n) { ReportCloseFailure(n); }, 2, "File close error"},
      {[](const char* n) { ReportSeekFailure(n); }, 2, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh frontend per case so only this reporter's lines are counted.
    RecordingFrontend ui;
    try {
      c.report("f");
      FAIL();
    } catch (const ProcessEnded& e) {
      EXPECT_EQ(e.status, c.status);
    }
    if (c.line == nullptr) {
      EXPECT_TRUE(ui.lines.empty());
    } else {
      ASSERT_EQ(ui.ErrorLines().size(), 1u);
      EXPECT_EQ(ui.ErrorLines()[0], c.line);
    }
  }
}

TEST(ErrorState, PollUserBreakIsQuietAtFirstThenStops) {
  RecordingFrontend ui;
  Dialog().stopRequest = 1;
  PollUserBreak();  // stamps the clock; within 100 ms nothing is checked
  EXPECT_EQ(ui.pumps, 0);
  // Sleeping past the 100 ms window lets the next call check the stop request.
  os::SleepMilliseconds(120);
  try {
    PollUserBreak();
    FAIL();
  } catch (const ProcessEnded& e) {
    EXPECT_EQ(e.status, 255);
  }
  Dialog().stopRequest = 0;
  PollUserBreak();  // the stamp is never refreshed: now it pumps at once
  EXPECT_EQ(ui.pumps, 1);
}

TEST(ErrorState, AbortAfterStopStillEndsWithCancelledEvenAfterDamage) {
  RecordingFrontend ui;
  RecordExitCode(kDamaged);
  // Cancelled still ends with status 255 and leaves the recorded DamagedData as it was.
  EXPECT_EQ(test::EndStatusOf([] { AbortWithCode(kCancel); }), 255);
  EXPECT_EQ(RecordedExitCode(), kDamaged);
}

}  // namespace
}  // namespace zeq
