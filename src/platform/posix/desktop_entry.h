// The text of a freedesktop desktop entry that starts a program.
#pragma once

#include <string>
#include <vector>

namespace zeq::os {

struct DesktopEntry {
  std::string name;
  std::string target;  // absolute path of the program
  std::vector<std::string> arguments;
  std::string workingFolder;  // empty: no Path key
  std::string comment;        // empty: no Comment key
  std::string icon;           // empty: no Icon key
};

// One argument of Exec, quoted where the desktop-entry rules ask for it and
// with '%' doubled (before the string escapes of the whole value).
std::string QuoteExecArgument(const std::string& word);
// A value with the string escapes (\\, \n, \t, \r) applied.
std::string EscapeDesktopValue(const std::string& value);
std::string DesktopEntryText(const DesktopEntry& entry);

}  // namespace zeq::os
