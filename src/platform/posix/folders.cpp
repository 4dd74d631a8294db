#include "platform/folders.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/posix/native_name.h"
#include "platform/process.h"

namespace zeq::os {

namespace {

// Only an absolute value is taken. An unset or relative value, such as XDG_CONFIG_HOME=cfg, gives
// the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = ::getenv(name);
  return v != nullptr && v[0] == '/' ? std::string(v) : fallback;
}

// Empty when HOME is unset, so the fallbacks built on it become paths such as "/.config".
std::string Home() {
  const char* h = ::getenv("HOME");
  return h != nullptr ? std::string(h) : std::string();
}

std::string ConfigHome() {
  return EnvOr("XDG_CONFIG_HOME", Home() + "/.config");
}

// XDG_DESKTOP_DIR from user-dirs.dirs: a line XDG_DESKTOP_DIR="$HOME/..." or
// an absolute path in double quotes.
std::string DesktopFolder() {
  // The last matching line wins, and trailing slashes are removed except for a lone "/". For
  // example, XDG_DESKTOP_DIR="$HOME/Work/" with HOME=/home/u gives /home/u/Work.
  std::string fallback = Home() + "/Desktop";
  FILE* f = ::fopen((ConfigHome() + "/user-dirs.dirs").c_str(), "r");
  if (f == nullptr) return fallback;
  std::string result = fallback;
  // A line longer than the buffer is read in pieces, and a piece that does not start with the key
  // is skipped.
  char line[4096];
  const std::string key = "XDG_DESKTOP_DIR=\"";
  while (::fgets(line, sizeof line, f) != nullptr) {
    std::string s(line);
    if (s.compare(0, key.size(), key) != 0) continue;
    size_t end = s.find('"', key.size());
    if (end == std::string::npos) continue;
    std::string value = s.substr(key.size(), end - key.size());
    if (value.compare(0, 5, "$HOME") == 0) {
      result = Home() + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      result = value;
    }
  }
  ::fclose(f);
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

uint64_t RandomNumber() {
  uint64_t n = 0;
  if (::getrandom(&n, sizeof n, 0) == sizeof n) return n;
  // Without the kernel's generator: still not predictable from outside.
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (static_cast<uint64_t>(ts.tv_nsec) << 20) ^ static_cast<uint64_t>(::getpid()) ^
         (static_cast<uint64_t>(ts.tv_sec) << 40);
}

}  // namespace

std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    // The buffer doubles from 4096 until it is past 1 MiB. Any error other than ERANGE gives an
    // empty string.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

bool SetCurrentFolder(const char* path) {
  return path != nullptr && path[0] != 0 && ::chdir(NativeName(path, nullptr).c_str()) == 0;
}

// Works only on the text: no link is resolved and nothing needs to exist. ".." above the root is
// dropped. For example, with the current folder /a/b, "../c/./d" gives /a/c/d.
std::string FullPathName(const char* name) {
  if (name == nullptr || name[0] == 0) return std::string();
  std::string path = NativeName(name, nullptr);
  if (path[0] != '/') {
    std::string cwd = CurrentFolder();
    if (cwd.empty()) return std::string();
    path = cwd + "/" + path;
  }
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  // When every part cancels out, the result is the root.
  return out.empty() ? std::string("/") : out;
}

bool SpecialFolderPath(int folder, std::string& path) {
  // Needs HOME or XDG_CONFIG_HOME; with neither set, every folder number fails.
  if (Home().empty() && ::getenv("XDG_CONFIG_HOME") == nullptr) return false;
  switch (folder) {
    case kFolderPrograms:
    case kFolderStartMenu:
      // Programs and the start menu both map to the XDG applications folder.
      path = EnvOr("XDG_DATA_HOME", Home() + "/.local/share") + "/applications";
      return true;
    case kFolderStartup:
      path = ConfigHome() + "/autostart";
      return true;
    case kFolderDesktop:
      path = DesktopFolder();
      return true;
    default:
      return false;
  }
}

std::string NewTempFolder(const char* prefix) {
  std::string base = EnvOr("TMPDIR", "/tmp");
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // mkdir with mode 0700 fails with EEXIST when the name is taken, so a success is always a folder
  // this call made. A taken name is retried up to 100 times, and any other error gives an empty
  // string. The number is below 10^13.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate =
        base + "/" + prefix + std::to_string(RandomNumber() % 10000000000000ull);
    if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

}  // namespace zeq::os
