// MakeShortcut and the shortcut file.
#include "app/shortcuts.h"

#include <cstring>

#include "app/install_actions.h"
#include "base/lead_bytes.h"
#include "base/path.h"
#include "base/text.h"
#include "file/output_names.h"
#include "platform/charset.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/shortcut.h"

namespace zeq {

namespace {

// Null and empty both become null, so the shortcut leaves those fields unset.
const char* NullIfEmpty(const char* s) {
  return s != nullptr && s[0] != 0 ? s : nullptr;
}

}  // namespace

int ShortcutFolderFor(const char* location) {
  // Only the first letter counts, upper-cased; so "Startup" gives 'S' and the Start menu, 'T' is
  // needed for the startup folder, and null or any other letter gives the desktop.
  uint8_t letter = location != nullptr ? os::UpperOemChar(static_cast<uint8_t>(location[0])) : 0;
  switch (letter) {
    case 'P':
      return os::kFolderPrograms;
    case 'S':
      return os::kFolderStartMenu;
    case 'T':
      return os::kFolderStartup;
    default:
      return os::kFolderDesktop;
  }
}

ShortcutTarget FindShortcutTarget(const char* field, bool (*exists)(const std::string&)) {
  ShortcutTarget out;
  std::string text = field != nullptr ? field : "";
  if (!text.empty() && text[0] == '"') {
    // The search respects double-byte characters, so a trail byte equal to '"' is not taken as the
    // closing quote.
    const char* close = FindCharDbcs(text.c_str() + 1, '"');
    if (close == nullptr) {
      // Without a closing quote, the rest is the target and there are no arguments.
      out.target = text.substr(1);
    } else {
      size_t at = static_cast<size_t>(close - text.c_str());
      out.target = text.substr(1, at - 1);
      // The arguments keep everything after the quote, including a leading blank.
      out.arguments = text.substr(at + 1);
    }
    return out;
  }
  out.target = text;
  if (exists(text)) return out;
  size_t cut = std::string::npos;
  // The loop keeps the last prefix that exists, so the longest one wins. Example: "C:\A B\run.exe
  // /q" with only "C:\A B\run.exe" existing is cut at the blank before "/q".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ' && text[i] != '/') continue;
    if (!exists(text.substr(0, i))) continue;
    cut = i;
    if (text[i] == '/') {
      // A cut at '/' keeps the slash in the arguments; a cut at a blank drops the blanks.
      out.arguments = text.substr(i);
    } else {
      size_t from = text.find_first_not_of(' ', i);
      out.arguments = from == std::string::npos ? std::string() : text.substr(from);
    }
  }
  if (cut != std::string::npos) out.target = text.substr(0, cut);
  return out;
}

std::string ShortcutFileName(const char* name, const char* extension) {
  std::string out = NamePart(name != nullptr ? name : "");
  if (HasExtension(out.c_str(), extension)) return out;
  // Example: "App.lnk" with the extension "desktop" becomes "App.desktop" instead of
  // "App.lnk.desktop".
  if (std::strcmp(extension, "lnk") != 0 && HasExtension(out.c_str(), "lnk")) {
    out.resize(out.size() - 4);
  }
  return out + "." + extension;
}

void SpecialFolderPath(char* path, size_t size, int csidl) {
  if (size == 0) return;
  path[0] = 0;
  std::string folder;
  // A folder that does not fit leaves the path empty, and MakeShortcut then gives up.
  if (os::SpecialFolderPath(csidl, folder) && folder.size() < size) {
    std::memcpy(path, folder.c_str(), folder.size() + 1);
  }
}

bool CreateShortcutFile(const char* target, const char* linkPath, const char* description,
                        const char* arguments, const char* icon) {
  char workingFolder[kPathSize];
  CopyTextN(workingFolder, target, sizeof workingFolder - 1);
  workingFolder[sizeof workingFolder - 1] = 0;
  // The working folder is the target's own folder.
  CutNamePart(workingFolder);
  os::ShortcutFields fields;
  fields.target = target;
  fields.linkPath = linkPath;
  fields.description = NullIfEmpty(description);
  fields.arguments = NullIfEmpty(arguments);
  fields.icon = NullIfEmpty(icon);
  fields.workingFolder = NullIfEmpty(workingFolder);
  return os::CreateShortcutFile(fields);
}

void MakeShortcut(const std::string (&fields)[6]) {
  const char* target = fields[1].c_str();
  const char* subfolder = fields[2].c_str();
  const char* description = fields[3].c_str();
  const char* name = fields[4].c_str();
  const char* icon = fields[5].c_str();
  // Without a target (field 1) no shortcut is made.
  if (target[0] == 0) return;
  int csidl = ShortcutFolderFor(fields[0].c_str());
  ShortcutTarget found = FindShortcutTarget(target, PathExists);
  std::string fullTarget = os::FullPathName(found.target.c_str());
  // A target whose full path cannot be found makes no shortcut.
  if (fullTarget.empty()) return;

  char special[kPathSize];
  SpecialFolderPath(special, sizeof special, csidl);
  // Without its shell folder the shortcut would land in the destination.
  if (special[0] == 0) return;
  std::string folder = special;
  if (!IsPathSeparator(folder.back())) folder += '\\';
  if (subfolder[0] != 0) {
    folder += subfolder;
    if (!IsPathSeparator(folder.back())) folder += '\\';
  }
  // Without a name, the shortcut is named after the target; only the name part is used in both
  // cases.
  std::string link = folder + ShortcutFileName(NullIfEmpty(name) != nullptr ? name : target,
                                               os::kShortcutExtension);
  // A link that would not fit a path buffer is not created.
  if (link.size() >= kPathSize) return;

  CreateParentFolders(link.c_str(), nullptr, true);
  CreateShortcutFile(fullTarget.c_str(), link.c_str(), description, found.arguments.c_str(), icon);
  // The shell is told about the changed folder so that the new shortcut shows up.
  os::NotifyFolderChanged(folder.c_str());
}

}  // namespace zeq
