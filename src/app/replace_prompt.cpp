/*
 * Answers the extraction's question about an existing file. The overwrite-all and skip-all
 * settings answer without asking; otherwise the replace dialog runs. A Rename answer starts a loop
 * that asks for a new name until CheckNewName accepts it and it fits the caller's buffer. The
 * to-all answers set the shared settings so later files are not asked, and Cancel sets the dialog
 * state's stop request.
 */
#include "app/replace_prompt.h"

#include <cstring>

#include "app/sfx_settings.h"
#include "base/dialog_state.h"
#include "base/format.h"
#include "base/frontend.h"
#include "base/messages.h"
#include "base/path.h"
#include "base/safe_name.h"
#include "base/text.h"
#include "file/output_names.h"

namespace zeq {

NewNameProblem CheckNewName(const char* name) {
  const char* start = name;
  while (*start == ' ') ++start;
  if (*start == '\0') return NewNameProblem::NameEmpty;
  // Leading blanks only decide emptiness; the length and validity checks see the name as typed,
  // blanks included.
  if (TextLength(name) > kNewNameLimit || !IsValidName(name)) return NewNameProblem::NameInvalid;
  // A name ending in a folder, or in "." or "..", names no file.
  const char* part = NamePart(name);
  if (part[0] == '\0' || std::strcmp(part, ".") == 0 || std::strcmp(part, "..") == 0) {
    return NewNameProblem::NameInvalid;
  }
  return NewNameProblem::NameFine;
}

char DialogReplacePrompt::AskNewName(char* name, size_t capacity) {
  // The dialog edits a local copy, so `name` changes only when an accepted name is returned; the
  // copy starts from the current name so the dialog shows it.
  char typed[kPathSize];
  CopyTextN(typed, name, sizeof typed);
  typed[sizeof typed - 1] = '\0';
  for (;;) {
    int32_t r = dialogs_.RunRenameDialog(typed, sizeof typed);
    if (r < 0) return kReplaceNotShown;
    if (r == 0) return kReplaceCancel;
    // Terminated again after the dialog has written into the buffer.
    typed[sizeof typed - 1] = '\0';
    NewNameProblem problem = CheckNewName(typed);
    // A valid name that leaves no room for the terminator in the caller's buffer gets the
    // invalid-name message and is asked again.
    if (problem == NewNameProblem::NameFine && TextLength(typed) < capacity) {
      CopyText(name, typed);
      return kReplaceRename;
    }
    char text[kPathSize + 256];
    if (problem == NewNameProblem::NameEmpty) {
      CopyTextN(text, LoadMessage(kMsgNewNameEmpty), sizeof text);
      text[sizeof text - 1] = '\0';
    } else {
      FormatText(text, sizeof text, LoadMessage(kMsgNewNameInvalid), typed);
    }
    dialogs_.ShowMessageBox(text, LoadMessage(kMsgError), kBoxExclamation);
  }
}

char DialogReplacePrompt::AskReplace(char* name, size_t capacity, int64_t size, uint32_t dosTime) {
  SfxSettings& s = Settings();
  for (;;) {
    // The flags come from the script's Overwrite command or an earlier to-all answer; when both
    // are set, overwriteAll wins.
    int32_t r = s.overwriteAll ? AnswerYes
                : s.skipAll    ? AnswerNo
                            : dialogs_.RunReplaceDialog(name, static_cast<uint64_t>(size), dosTime);
    switch (r) {
      case AnswerYesToAll:
        s.overwriteAll = true;
        [[fallthrough]];
      case AnswerYes:
        // A read-only file is then replaced like any other.
        ClearAttributes(name, nullptr);
        return kReplaceYes;
      case AnswerNoToAll:
        s.skipAll = true;
        [[fallthrough]];
      case AnswerNo:
        return kReplaceNo;
      case AnswerRename: {
        char answer = AskNewName(name, capacity);
        // A cancelled rename puts the replace question again.
        if (answer == kReplaceCancel) continue;
        return answer;
      }
      case AnswerCancel:
        Dialog().stopRequest = 1;
        return kReplaceCancel;
      // Any other result, such as a dialog that could not be shown, counts as not asked.
      default:
        return kReplaceNotShown;
    }
  }
}

}  // namespace zeq
