// The archiver's front end: log lines on the standard output, error lines on
// the standard error (and kept for the summary), the progress line, and the
// replace question on the terminal.
#pragma once

#include <string>
#include <vector>

#include "base/frontend.h"
#include "extract/output_file.h"
#include "progress_line.h"

namespace zeq::cli {

class CliFrontend : public Frontend, public ReplacePrompt {
 public:
  void AppendLogLine(bool bold, const char* text) override;
  int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style) override;
  char AskReplace(char* name, size_t capacity, int64_t size, uint32_t dosTime) override;
  void ShowProgress(int64_t total, int64_t position) override;
  // The core's fatal end (out of memory): no partial output is left.
  void EndOfWorkStep() override;

  bool quiet = false;
  bool testing = false;                 // file lines say "Testing"
  ProgressLine* progress = nullptr;     // drawn between the lines when set
  std::vector<std::string> errorLines;  // for the summary at the end

 private:
  void Print(std::FILE* stream, const std::string& text);

  bool replaceAll_ = false;
  bool skipAll_ = false;
};

}  // namespace zeq::cli
