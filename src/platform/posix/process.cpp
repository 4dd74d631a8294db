#include "platform/process.h"

#include <limits.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <vector>

namespace zeq::os {

namespace {
std::vector<std::string> gArgs;
}

void SetArguments(int argc, char** argv) {
  gArgs.assign(argv, argv + argc);
}

// The arguments as one command-line text, as the Windows module gets it: a
// word with blanks or quotes is quoted and a quote inside it doubled, so the
// quotes stay paired for the scan of the switches and the words read back as
// they were. Backslashes that end a quoted word go after its closing quote,
// where they cannot read as an escaped quote. (A backslash right before a
// quote inside a word has no form the reader keeps.)
std::string CommandLine() {
  std::string line;
  for (size_t i = 0; i < gArgs.size(); ++i) {
    const std::string& a = gArgs[i];
    if (i > 0) line += ' ';
    bool quote = a.empty() || a.find_first_of(" \t\"") != std::string::npos;
    if (!quote) {
      line += a;
      continue;
    }
    const size_t body = a.find_last_not_of('\\') + 1;
    line += '"';
    for (size_t k = 0; k < body; ++k) {
      if (a[k] == '"') line += '"';
      line += a[k];
    }
    line += '"';
    line.append(a, body, std::string::npos);
  }
  return line;
}

std::string ModulePath() {
#ifdef ZEQ_MODULE_PATH_FROM_ENV
  // Sanitizer builds only: such a module is too large to carry an installer
  // (the marker is looked for in the first 512 KiB), so its tests name the
  // installer it reads in place of its own file.
  const char* standIn = ::getenv("ZEQSFX_MODULE_FILE");
  if (standIn != nullptr && *standIn != '\0') return standIn;
#endif
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::string(buffer, static_cast<size_t>(n));
  if (!gArgs.empty()) {
    char* full = ::realpath(gArgs[0].c_str(), nullptr);
    if (full != nullptr) {
      std::string path(full);
      free(full);
      return path;
    }
    return gArgs[0];
  }
  return std::string();
}

bool SetEnvironment(const char* name, const char* value) {
  return ::setenv(name, value, 1) == 0;
}

bool GetEnvironment(const char* name, std::string& value) {
  const char* v = ::getenv(name);
  if (v == nullptr) return false;
  value = v;
  return true;
}

uint32_t TickCount() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void SleepMilliseconds(uint32_t ms) {
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void ExitProcess(int status) {
  fflush(nullptr);
  ::_exit(status);
}

}  // namespace zeq::os
