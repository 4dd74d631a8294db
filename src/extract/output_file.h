// Making an output file's name free (replace, skip, rename or stop) and
// creating the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

class DiskFile;
struct ExtractOptions;

// The letters the replace question answers with.
enum ReplaceLetter : char {
  kReplaceYes = 'Y',
  kReplaceNo = 'N',
  kReplaceRename = 'R',
  kReplaceCancel = 'C',
  kReplaceNotShown = 0,  // the question could not be put
};

// Asks whether an existing file is replaced. `name` holds the existing
// name; for kReplaceRename the prompt leaves the new name in it. The
// prompt keeps "replace all" and "skip all" itself and, on Yes, clears the
// existing file's attributes.
class ReplacePrompt {
 public:
  virtual char AskReplace(char* name, size_t capacity, int64_t size, uint32_t dosTime) = 0;

 protected:
  ~ReplacePrompt() = default;
};

// Null (the default) answers as a question that cannot be shown: the file is
// skipped.
void SetReplacePrompt(ReplacePrompt* prompt);
ReplacePrompt* CurrentReplacePrompt();

// Makes `name` (a 1024-byte buffer that a rename changes) free by `mode`
// (OverwriteMode) and creates the file in `file`; without a file only frees
// the name. `skipped` tells that the file was left out on purpose. `wide`
// (1024 units, may be null) is emptied by a rename. A Cancel ends the
// process with Cancelled.
bool CreateOutputFile(const ExtractOptions& options, DiskFile* file, char* name, uint32_t dosTime,
                      int64_t size, bool& skipped, int32_t mode, char16_t* wide);

// Moves a long-named file out of the way of a name that only matches its
// short (8.3) alias; false where the system has no such aliases.
bool FreeShortName(const char* name, const char16_t* wide);

}  // namespace zeq
