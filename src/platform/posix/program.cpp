// Programs are started with posix_spawn; documents (names that exist but are
// not executable) go to xdg-open. The environment, "sfxname" included, is
// passed on as it stands.
#include "platform/program.h"

#include <errno.h>
#include <spawn.h>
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

bool Spawn(const std::vector<std::string>& words, bool searchPath, pid_t& pid) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  int rc = searchPath ? ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                      : ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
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
  return file != nullptr && IsExecutableFile(NativeName(file, nullptr));
}

}  // namespace zeq::os
