/*
 * Builds a desktop entry's text: each Exec word is quoted by QuoteExecArgument, the joined command
 * is escaped like every other value, and optional keys appear only when their fields are not
 * empty.
 */
#include "platform/posix/desktop_entry.h"

#include <cstring>

namespace zeq::os {

std::string QuoteExecArgument(const std::string& word) {
  static const char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
  // An empty word is quoted as well, so that it stays an argument instead of vanishing.
  bool quote =
      word.empty() || word.find_first_of(kReserved, 0, sizeof kReserved - 1) != std::string::npos;
  std::string out;
  if (quote) out += '"';
  for (char c : word) {
    // Doubled whether or not the word is quoted, and never backslash-escaped.
    if (c == '%') {
      out += "%%";
      continue;
    }
    // Inside quotes these four get a backslash: a b$c becomes "a b\$c", and EscapeDesktopValue
    // later doubles that backslash.
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

std::string EscapeDesktopValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string DesktopEntryText(const DesktopEntry& entry) {
  std::string exec = QuoteExecArgument(entry.target);
  for (const std::string& a : entry.arguments) {
    exec += ' ';
    exec += QuoteExecArgument(a);
  }
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + EscapeDesktopValue(entry.name) + "\n";
  if (!entry.comment.empty()) text += "Comment=" + EscapeDesktopValue(entry.comment) + "\n";
  text += "Exec=" + EscapeDesktopValue(exec) + "\n";
  if (!entry.workingFolder.empty())
    text += "Path=" + EscapeDesktopValue(entry.workingFolder) + "\n";
  if (!entry.icon.empty()) text += "Icon=" + EscapeDesktopValue(entry.icon) + "\n";
  text += "Terminal=false\n";
  return text;
}

}  // namespace zeq::os
