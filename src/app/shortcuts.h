// The pieces of MakeShortcut that decide names without writing anything.
#pragma once

#include <string>

namespace zeq {

// The shell folder (CSIDL) for the location letter of field 1.
int ShortcutFolderFor(const char* location);

struct ShortcutTarget {
  std::string target;
  std::string arguments;
};
// Field 2 split into what the shortcut starts and its arguments: a quoted
// target ends at its closing quote; an unquoted one that does not exist as
// a whole is cut at the longest prefix (ended by a blank or '/') that does.
ShortcutTarget FindShortcutTarget(const char* field, bool (*exists)(const std::string&));

// The shortcut file's name: the name part of `name`, with "." and the
// system's shortcut extension added unless it already ends so (off Windows a
// ".lnk" ending is replaced).
std::string ShortcutFileName(const char* name, const char* extension);

}  // namespace zeq
