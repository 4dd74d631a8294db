/*
 * Carries the core's reports to the console. Every line goes through Print, so that a set
 * ProgressLine can write it without breaking the line it draws. Bold log lines are errors: they go
 * to stderr and are kept in errorLines. Other lines go to stdout unless quiet. Message boxes are
 * printed and answered without input. The replace question is asked on the terminal, and its "All"
 * and "never" answers stick in replaceAll_ and skipAll_ for every later call.
 */
#include "cli_frontend.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/file_time.h"
#include "base/path.h"
#include "file/output_names.h"
#include "zeqpack/lib/archive/safe_output.h"

namespace zeq::cli {

void CliFrontend::Print(std::FILE* stream, const std::string& text) {
  // With a progress line set, that line writes the text itself, so what it draws is not torn by
  // the output.
  if (progress != nullptr) {
    progress->Line(stream, text);
  } else {
    std::fprintf(stream, "%s\n", text.c_str());
  }
}

void CliFrontend::AppendLogLine(bool bold, const char* text) {
  // The core names entries as stored; shown here as this system writes paths.
  std::string line = text;
  ToSlashes(line.data());
  // Errors are kept and printed even in quiet mode, so the summary can list them.
  if (bold) {
    errorLines.push_back(line);
    Print(stderr, line);
    return;
  }
  if (quiet) return;
  // The core's file lines speak of extracting; a test writes nothing.
  if (testing) {
    for (const char* prefix : {"Extracting from ", "Extracting "}) {
      size_t n = std::strlen(prefix);
      if (line.compare(0, n, prefix) == 0) {
        // The length tells the two prefixes apart ("Extracting from " has 16 characters,
        // "Extracting " 11). For example "Extracting a.txt" becomes "Testing a.txt".
        line = (n > 11 ? "Testing archive " : "Testing ") + line.substr(n);
        break;
      }
    }
  }
  Print(stdout, line);
}

void CliFrontend::ShowProgress(int64_t total, int64_t position) {
  // A zero or negative total, or a negative position, is ignored, so no negative value reaches the
  // unsigned casts.
  if (progress != nullptr && total > 0 && position >= 0) {
    progress->Update(static_cast<uint64_t>(position), static_cast<uint64_t>(total));
  }
}

// The low four bits of style pick the button set: kBoxOk answers kAnswerOk, kBoxYesNo answers
// kAnswerNo, and any other set answers kAnswerCancel.
int32_t CliFrontend::ShowMessageBox(const char* text, const char* caption, uint32_t style) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  // Without a way to answer, Retry/Cancel and Yes/No take the safe answer.
  return (style & 0x0F) == kBoxOk      ? kAnswerOk
         : (style & 0x0F) == kBoxYesNo ? kAnswerNo
                                       : kAnswerCancel;
}

void CliFrontend::EndOfWorkStep() {
  if (progress != nullptr) progress->Stop();
  RemoveUnfinishedOutputs();
}

char CliFrontend::AskReplace(char* name, size_t capacity, int64_t size, uint32_t dosTime) {
  // After an "All" answer, every later question is answered 'Y' at once, with the name's
  // attributes cleared as for a typed yes.
  if (replaceAll_) {
    ClearAttributes(name, nullptr);
    return 'Y';
  }
  // After "never", or with no terminal on descriptor 0, the existing file is kept without asking.
  if (skipAll_ || !isatty(0)) return 'N';
  TimeFields t;
  DosToFields(dosTime, t);
  // The progress line is cleared and pending stdout flushed, so the question on stderr is not
  // mixed into either.
  if (progress != nullptr) progress->Clear();
  std::fflush(stdout);
  for (;;) {
    std::fprintf(stderr,
                 "%s already exists. Replace it with the archived file (%lld bytes, "
                 "%04d-%02d-%02d %02d:%02d)?\n[Y]es, [N]o, [A]ll, n[E]ver, [R]ename, [Q]uit: ",
                 name, static_cast<long long>(size), t.year, t.month, t.day, t.hour, t.minute);
    char line[1024];
    // End of input or a read error answers 'C', as Quit does.
    if (std::fgets(line, sizeof line, stdin) == nullptr) return 'C';
    // OR-ing 0x20 folds ASCII capitals to lower case, so "Y" and "y" both match.
    switch (line[0] | 0x20) {
      case 'y':
        ClearAttributes(name, nullptr);
        return 'Y';
      case 'n':
        return 'N';
      case 'a':
        replaceAll_ = true;
        ClearAttributes(name, nullptr);
        return 'Y';
      case 'e':
        skipAll_ = true;
        return 'N';
      case 'q':
        return 'C';
      case 'r': {
        std::fprintf(stderr, "New name: ");
        if (std::fgets(line, sizeof line, stdin) == nullptr) return 'C';
        line[std::strcspn(line, "\r\n")] = '\0';
        // An empty name, or one too long to fit capacity with its terminator, goes back to the
        // loop and prints the whole question again.
        if (line[0] == '\0' || std::strlen(line) >= capacity) continue;
        std::strcpy(name, line);
        return 'R';
      }
      default:
        // Any other answer prints the question again.
        break;
    }
  }
}

}  // namespace zeq::cli
