// A front end for tests: records log lines and message boxes, answers boxes
// from a queue, and turns the end of the process into a C++ exception that
// the test catches (the library itself never throws).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "base/dialog_state.h"
#include "base/error_state.h"
#include "base/frontend.h"

namespace zeq::test {

struct ProcessEnded {
  int status;
};

struct LoggedLine {
  bool bold;
  std::string text;
};

class RecordingFrontend : public Frontend {
 public:
  RecordingFrontend() {
    ResetDialogState();
    ResetErrorState();
    ResetPollStamp();
    SetFrontend(this);
    SetProcessEndHook([](int status) { throw ProcessEnded{status}; });
  }
  ~RecordingFrontend() override {
    SetFrontend(nullptr);
    SetProcessEndHook(nullptr);
  }

  void AppendLogLine(bool bold, const char* text) override { lines.push_back({bold, text}); }
  int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style) override {
    boxes.push_back({caption, text, style});
    if (answers.empty()) return kAnswerCancel;
    int32_t a = answers.front();
    answers.pop_front();
    return a;
  }
  void PumpOneMessage() override { ++pumps; }
  void ShowProgress(int64_t total, int64_t position) override {
    progress.emplace_back(total, position);
  }
  void EndOfWorkStep() override { ++endOfWorkSteps; }

  std::vector<std::string> ErrorLines() const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.bold) out.push_back(l.text);
    return out;
  }

  struct Box {
    std::string caption, text;
    uint32_t style;
  };
  std::vector<LoggedLine> lines;
  std::vector<Box> boxes;
  std::deque<int32_t> answers;
  std::vector<std::pair<int64_t, int64_t>> progress;
  int pumps = 0;
  int endOfWorkSteps = 0;
};

// Runs `body`, which must end the process: the status it ended with, or -1
// and a test failure when it returned instead.
template <class Body>
int EndStatusOf(Body body) {
  try {
    body();
  } catch (const ProcessEnded& e) {
    return e.status;
  }
  ADD_FAILURE() << "the process did not end";
  return -1;
}

}  // namespace zeq::test
