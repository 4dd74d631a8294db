// The settings file holds one "name=value" line per setting; "\\", "\n",
// "\r" and (in names) "\=" escape what would break the line structure. It is
// rewritten whole under a temporary name and renamed over the old one, so a
// reader always sees either the old or the new file.
#include "platform/user_settings.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <utility>
#include <vector>

namespace zeq::os {

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Only absolute values are used: a relative XDG_CONFIG_HOME falls back to HOME, and without a
// usable HOME the empty result turns the store off.
std::string ConfigFolder() {
  const char* x = ::getenv("XDG_CONFIG_HOME");
  if (x != nullptr && x[0] == '/') return x;
  const char* h = ::getenv("HOME");
  if (h == nullptr || h[0] != '/') return std::string();
  return std::string(h) + "/.config";
}

// Everything up to the last slash or backslash is dropped: "Software\Example App" gives
// "example-app.conf" in the config folder.
std::string StoreFile(const char* store) {
  std::string folder = ConfigFolder();
  if (folder.empty() || store == nullptr) return std::string();
  const char* last = store;
  for (const char* p = store; *p != 0; ++p) {
    if (*p == '\\' || *p == '/') last = p + 1;
  }
  std::string name;
  for (const char* p = last; *p != 0; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    name += c == ' ' ? '-' : static_cast<char>(std::tolower(c));
  }
  // An empty name or one starting with '.' (such as "." or "..") is refused, so the file cannot be
  // hidden or leave the folder.
  if (name.empty() || name[0] == '.') return std::string();
  return folder + "/" + name + ".conf";
}

// Creates the folder and any missing folders above it, private to the user.
void CreateFolderPath(const std::string& folder) {
  // The search starts after position 0 so the leading '/' is not taken as a component; each prefix
  // is made in turn, errors such as EEXIST are ignored, and the last pass makes the whole folder.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) break;
  }
}

// '=' is escaped only in names because the reader splits each line at the first unescaped '='; a
// value may hold '=' freely.
std::string Escape(const std::string& s, bool isName) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '=' && isName)
      out += "\\=";
    else
      out += c;
  }
  return out;
}

// Reads the file into entries; a missing file gives none.
bool ReadEntries(const std::string& file, Entries& entries) {
  FILE* f = ::fopen(file.c_str(), "r");
  // A missing file reads as an empty store; any other open failure is reported, so
  // StoreUserSetting does not rewrite a file it could not read.
  if (f == nullptr) return errno == ENOENT;
  std::string line;
  int c;
  auto finishLine = [&] {
    std::string name, value;
    bool inValue = false;
    for (size_t i = 0; i < line.size(); ++i) {
      char ch = line[i];
      // A backslash at the end of a line stays literal; any other escaped character stands for
      // itself, so "\=" gives '=' and "\\" gives '\'.
      if (ch == '\\' && i + 1 < line.size()) {
        char e = line[++i];
        ch = e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        (inValue ? value : name) += ch;
      } else if (ch == '=' && !inValue) {
        inValue = true;
      } else {
        (inValue ? value : name) += ch;
      }
    }
    // Lines without '=' are dropped; duplicate names are all kept, and LoadUserSetting returns the
    // first.
    if (inValue) entries.emplace_back(std::move(name), std::move(value));
    line.clear();
  };
  while ((c = ::fgetc(f)) != EOF) {
    if (c == '\n') {
      finishLine();
    } else {
      line += static_cast<char>(c);
    }
  }
  // A last line without a newline is still read.
  if (!line.empty()) finishLine();
  ::fclose(f);
  return true;
}

}  // namespace

bool StoreUserSetting(const char* store, const char* name, const char* value) {
  std::string file = StoreFile(store);
  if (file.empty() || name == nullptr || value == nullptr) return false;
  // Only the config folder is created, since the settings file sits directly in it.
  CreateFolderPath(ConfigFolder());
  Entries entries;
  if (!ReadEntries(file, entries)) return false;
  bool replaced = false;
  for (auto& e : entries) {
    // Every entry with the name is changed, duplicates included, so no older value survives.
    if (e.first == name) {
      e.second = value;
      replaced = true;
    }
  }
  if (!replaced) entries.emplace_back(name, value);
  std::string text;
  for (const auto& e : entries)
    text += Escape(e.first, true) + "=" + Escape(e.second, false) + "\n";

  // The temporary name lies in the same folder, so the rename replaces the file in one step.
  std::string temp = file + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A failed or zero-length write ends the loop; the temporary file is then unlinked below.
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), file.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

bool LoadUserSetting(const char* store, const char* name, std::string& value) {
  std::string file = StoreFile(store);
  if (file.empty() || name == nullptr) return false;
  Entries entries;
  if (!ReadEntries(file, entries)) return false;
  for (const auto& e : entries) {
    if (e.first == name) {
      value = e.second;
      return true;
    }
  }
  return false;
}

}  // namespace zeq::os
