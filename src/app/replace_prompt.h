// The installer's replace question: "replace all" and "skip all" answer
// without asking, the replace prompt decides otherwise, and Rename asks
// for a new name that is checked before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/dialogs.h"
#include "extract/output_file.h"

namespace zeq {

// Why a typed new name is refused; NameFine when it can be used.
enum class NewNameProblem { NameFine, NameEmpty, NameInvalid };

// A new name must be a file name (optionally with folders) that the
// extraction can create: not empty, not ending in a folder, valid, and
// within the prompt's limit.
NewNameProblem CheckNewName(const char* name);

class DialogReplacePrompt : public ReplacePrompt {
 public:
  explicit DialogReplacePrompt(Dialogs& dialogs) : dialogs_(dialogs) {}
  // 'Y' (the existing file's attributes cleared), 'N', 'R' (`name` holds
  // the new name), 'C' (the running work is asked to stop), or
  // kReplaceNotShown when no one can be asked.
  char AskReplace(char* name, size_t capacity, int64_t size, uint32_t dosTime) override;

 private:
  // kReplaceRename with the new name in `name`, kReplaceCancel when the
  // rename was cancelled, kReplaceNotShown when it cannot be asked.
  char AskNewName(char* name, size_t capacity);

  Dialogs& dialogs_;
};

}  // namespace zeq
