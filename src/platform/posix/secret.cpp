/*
 * Reads a password either from the controlling terminal with the echo switched off, or from a
 * piped or file standard input when no terminal opens, and fills buffers from getrandom.
 * ReadSecretLine runs the terminal sequence in a fixed order: open /dev/tty, save and quiet the
 * termios settings, install the SIGINT catcher, prompt, read through ReadLineFrom, restore the
 * settings, close, put back the old handler and re-raise a caught interrupt. gInterrupted is the
 * state OnInterrupt and ReadLineFrom share; it is reset before each terminal read.
 */
#include "platform/secret.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zeq::os {

namespace {

// Written only by OnInterrupt and polled by the read loop; volatile sig_atomic_t lets the
// handler's write be seen there.
volatile sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) {
  gInterrupted = 1;
}

// Byte by byte, so that nothing after the line is taken from a shared input.
// Ctrl-C on the terminal ends the read as a refusal.
SecretResult ReadLineFrom(int fd, char* out, size_t capacity) {
  size_t used = 0;
  bool any = false;
  for (;;) {
    char c;
    ssize_t n = read(fd, &c, 1);
    // A read broken by some other signal is retried; once SIGINT has set the flag the loop stops
    // instead.
    if (n < 0 && errno == EINTR && gInterrupted == 0) continue;
    // An interrupt throws away what was typed, so no partial password is returned and the result
    // is EndOfInput.
    if (gInterrupted != 0) {
      used = 0;
      any = false;
      break;
    }
    // End of input or a read error ends the line; a last line without a newline still counts as
    // Line when a byte arrived.
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    // One byte is kept for the terminator: with capacity 8 at most 7 bytes are stored, and the
    // rest is read and dropped up to the newline.
    if (used + 1 < capacity) out[used++] = c;
  }
  // Drops the carriage return of a CRLF line end.
  if (used > 0 && out[used - 1] == '\r') --used;
  if (capacity > 0) out[used] = '\0';
  return any ? SecretResult::Line : SecretResult::EndOfInput;
}

// Only a pipe, a regular file or a socket counts as input that can answer; anything else, such as
// a character device, leads to NoInput.
bool PipeOrFile(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode);
}

// Short writes continue where they stopped; any failure other than EINTR ends the write silently.
void WriteAll(int fd, const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t n = write(fd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

bool FillRandom(void* data, size_t size) {
  unsigned char* p = static_cast<unsigned char*>(data);
  while (size > 0) {
    // getrandom may return fewer bytes than asked, so the loop continues from where it stopped.
    ssize_t n = getrandom(p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

SecretResult ReadSecretLine(const char* prompt, char* out, size_t capacity) {
  if (capacity > 0) out[0] = '\0';
  // /dev/tty reaches the terminal even when the standard streams are redirected; O_NOCTTY keeps it
  // from becoming the controlling terminal.
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    if (!PipeOrFile(STDIN_FILENO)) return SecretResult::NoInput;
    return ReadLineFrom(STDIN_FILENO, out, capacity);
  }
  struct termios saved;
  // When the settings cannot be read, the read goes ahead with the echo unchanged and nothing is
  // restored afterwards.
  bool restore = tcgetattr(tty, &saved) == 0;
  if (restore) {
    struct termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ECHONL still echoes the newline, so the cursor moves on after Enter while the typed
    // characters stay hidden.
    quiet.c_lflag |= ECHONL;
    tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  // The echo must come back even when Ctrl-C ends the program: the
  // interrupt is caught for the read and handed on after the restore.
  gInterrupted = 0;
  struct sigaction catcher = {}, previous = {};
  catcher.sa_handler = OnInterrupt;
  sigemptyset(&catcher.sa_mask);
  // No SA_RESTART is set, so Ctrl-C makes the blocked read fail with EINTR and the loop sees the
  // flag.
  sigaction(SIGINT, &catcher, &previous);
  if (prompt != nullptr) WriteAll(tty, prompt);
  SecretResult r = ReadLineFrom(tty, out, capacity);
  if (restore) tcsetattr(tty, TCSAFLUSH, &saved);
  // An interrupted or ended read never echoed a newline, so one is written to move past the
  // prompt.
  if (r != SecretResult::Line || !restore) WriteAll(tty, "\n");
  close(tty);
  sigaction(SIGINT, &previous, nullptr);
  // The previous handler is back in place first, so the re-raised SIGINT gets its former handling,
  // for example the default termination.
  if (gInterrupted != 0) raise(SIGINT);
  return r;
}

bool HasControllingTerminal() {
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  close(tty);
  return true;
}

}  // namespace zeq::os
