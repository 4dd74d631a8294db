// The archiver's front end: log lines on the standard output, error lines on
// the standard error, and the replace question on the terminal.
#pragma once

#include "base/frontend.h"
#include "extract/output_file.h"

namespace zeq::cli {

class CliFrontend : public Frontend, public ReplacePrompt {
 public:
  void AppendLogLine(bool bold, const char* text) override;
  int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style) override;
  char AskReplace(char* name, size_t capacity, int64_t size, uint32_t dosTime) override;

  bool quiet = false;

 private:
  bool replaceAll_ = false;
  bool skipAll_ = false;
};

}  // namespace zeq::cli
