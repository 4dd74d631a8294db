/*
 * Wraps the standard descriptors for the dialogs: terminal tests, window size, unbuffered line
 * input and output, and a stop-signal handler. CatchInterrupt installs OnStopSignal for three
 * signals and saves the old handlers for ReleaseInterrupt. The handler only raises gInterrupted,
 * which TakeInterrupt consumes and ReadLine checks between reads.
 */
#include "ui/tty/terminal.h"

#include <errno.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/file.h"

namespace zeq::tty {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCancelledStatus = 255;

volatile sig_atomic_t gInterrupted = 0;
volatile sig_atomic_t gSignalsSeen = 0;
struct sigaction gPrevious[3];
bool gCatching = false;

// The first stop signal is a click on Cancel: the work ends at its next
// check and cleans up as a cancel does. A second one does not wait.
void OnStopSignal(int) {
  // The count lets a second signal exit at once with 255 after removing unfinished files; _exit,
  // unlike exit, may be called in a handler.
  const sig_atomic_t seen = gSignalsSeen;
  gSignalsSeen = seen + 1;
  if (seen > 0) {
    zeq::os::RemoveUnfinishedFiles();
    ::_exit(kCancelledStatus);
  }
  gInterrupted = 1;
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

bool InputIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}
bool OutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}
bool ErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void TerminalSize(int& rows, int& columns) {
  rows = 24;
  columns = 80;
  struct winsize size = {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
}

void CatchInterrupt() {
  if (gCatching) return;
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // All three signals are blocked while the handler runs, so one cannot cut into another's update
  // of the count.
  for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = 0;  // no restart: a waiting read returns at once
  for (int i = 0; i < 3; ++i) ::sigaction(kStopSignals[i], &action, &gPrevious[i]);
  gCatching = true;
}

void ReleaseInterrupt() {
  if (!gCatching) return;
  for (int i = 0; i < 3; ++i) ::sigaction(kStopSignals[i], &gPrevious[i], nullptr);
  gCatching = false;
}

bool TakeInterrupt() {
  if (gInterrupted == 0) return false;
  gInterrupted = 0;
  return true;
}

ReadResult ReadLine(std::string& line) {
  line.clear();
  while (true) {
    // Without SA_RESTART a signal makes read fail with EINTR; the loop comes back here and reports
    // the interrupt.
    if (TakeInterrupt()) return ReadResult::Interrupted;
    char c;
    // One byte at a time, so nothing past the line end is taken from the descriptor.
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // End of input after some text still yields that text as a line; only an empty one is
    // EndOfInput.
    if (n <= 0) return line.empty() ? ReadResult::EndOfInput : ReadResult::Line;
    if (c == '\n') break;
    if (c != '\r') line += c;
  }
  return ReadResult::Line;
}

void WriteOut(const std::string& text) {
  WriteAll(STDOUT_FILENO, text);
}

void WriteErr(const std::string& text, bool emphasis) {
  if (emphasis && ErrorIsTerminal()) {
    WriteAll(STDERR_FILENO, "\033[1;31m" + text + "\033[0m");
  } else {
    WriteAll(STDERR_FILENO, text);
  }
}

}  // namespace zeq::tty
