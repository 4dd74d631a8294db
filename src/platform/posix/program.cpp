// Programs are started with posix_spawn; documents (names that exist but are
// not executable) go to xdg-open. The environment, "sfxname" included, is
// passed on as it stands.
#include "platform/program.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/argument_words.h"
#include "platform/posix/native_name.h"

extern char** environ;

namespace zeq::os {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A bare name found as an executable file on the search path.
bool IsOnSearchPath(const std::string& name) {
  const char* path = ::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return false;
  std::string list = path;
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = end > start ? list.substr(start, end - start) : std::string(".");
    if (IsExecutableFile(folder + "/" + name)) return true;
    start = end + 1;
  }
  return false;
}

bool Spawn(const std::vector<std::string>& words, bool searchPath, pid_t& pid) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  // The program starts with default signal handling and nothing blocked,
  // whatever the installer ignores or blocks for itself.
  posix_spawnattr_t attr;
  if (::posix_spawnattr_init(&attr) != 0) return false;
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  ::posix_spawnattr_setsigdefault(&attr, &all);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  int rc = searchPath ? ::posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ)
                      : ::posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  return rc == 0;
}

}  // namespace

bool StartProgram(const ProgramStart& start, ProgramHandle& process) {
  process = kNoProgram;
  if (start.file == nullptr || start.file[0] == 0) return false;
  std::string file = NativeName(start.file, nullptr);
  struct stat st;
  bool exists = ::stat(file.c_str(), &st) == 0;
  std::vector<std::string> words;
  bool searchPath = false;
  if (exists && start.verb == nullptr && IsExecutableFile(file)) {
    // A relative name must not be looked up in PATH.
    words.push_back(file.find('/') == std::string::npos ? "./" + file : file);
  } else if (exists) {
    // A document or folder: its associated program opens it.
    words = {"xdg-open", file};
    searchPath = true;
  } else if (file.find('/') == std::string::npos && start.verb == nullptr) {
    // A bare name the shell would find on the search path.
    words.push_back(file);
    searchPath = true;
  } else {
    return false;
  }
  if (words[0] != "xdg-open") {
    for (std::string& w : SplitArgumentWords(start.parameters)) words.push_back(std::move(w));
  }
  pid_t pid;
  if (!Spawn(words, searchPath, pid)) return false;
  process = pid;
  return true;
}

void WaitForProgram(ProgramHandle process, void*) {
  if (process == kNoProgram) return;
  int status;
  while (::waitpid(static_cast<pid_t>(process), &status, 0) < 0 && errno == EINTR) {
  }
}

void CloseProgram(ProgramHandle) {
  // Nothing to release; a child not waited for is inherited by init when
  // the installer ends.
}

bool StartsWithoutShell(const char* file) {
  if (file == nullptr) return false;
  std::string name = NativeName(file, nullptr);
  return IsExecutableFile(name) || IsOnSearchPath(name);
}

}  // namespace zeq::os
