// Shortcuts as freedesktop desktop entries.
#include "platform/shortcut.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/argument_words.h"
#include "platform/posix/desktop_entry.h"
#include "platform/posix/native_name.h"

namespace zeq::os {

namespace {

// Any failed or zero-length write returns false, so the caller discards the temporary file.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool CreateShortcutFile(const ShortcutFields& fields) {
  if (fields.target == nullptr || fields.linkPath == nullptr) return false;
  std::string link = NativeName(fields.linkPath, nullptr);
  size_t slash = link.rfind('/');
  std::string folder = slash == std::string::npos ? std::string(".") : link.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? link : link.substr(slash + 1);

  DesktopEntry entry;
  entry.name = base;
  const char ext[] = ".desktop";
  // The entry name is the file name without a ".desktop" suffix: "Editor.desktop" gives "Editor";
  // a name that is only ".desktop" is kept whole, because the name must be longer than the suffix.
  if (entry.name.size() > sizeof ext - 1 &&
      entry.name.compare(entry.name.size() - (sizeof ext - 1), std::string::npos, ext) == 0) {
    entry.name.resize(entry.name.size() - (sizeof ext - 1));
  }
  entry.target = NativeName(fields.target, nullptr);
  entry.arguments = SplitArgumentWords(fields.arguments);
  if (fields.workingFolder != nullptr)
    entry.workingFolder = NativeName(fields.workingFolder, nullptr);
  if (fields.description != nullptr) entry.comment = fields.description;
  if (fields.icon != nullptr) entry.icon = fields.icon;
  std::string text = DesktopEntryText(entry);

  // The temporary file is hidden with a leading dot and sits beside the link, so the rename below
  // replaces the link in one step and readers never see a half-written entry.
  std::string temp = folder + "." + base + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // The umask can only be read by setting it, so the old value is put straight back.
  mode_t mask = ::umask(0);
  ::umask(mask);
  // Desktops only trust launchers that are executable.
  bool ok = WriteAll(fd, text) && ::fchmod(fd, 0755 & ~mask) == 0 && ::fsync(fd) == 0;
  // Close runs even after a failed write so the descriptor is released; a failed close also counts
  // as failure.
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), link.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

void NotifyFolderChanged(const char*) {}

}  // namespace zeq::os
