// The replace question in a terminal: "--overwrite" and "--skip-existing"
// (or an earlier "all" answer) decide without asking; without a terminal
// the question cannot be put and the file is kept.
#pragma once

#include "extract/output_file.h"

namespace zeq {

class TtyReplacePrompt : public ReplacePrompt {
 public:
  char AskReplace(char* name, size_t capacity, int64_t size, uint32_t dosTime) override;
};

}  // namespace zeq
