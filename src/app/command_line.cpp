/*
 * Skips a quoted program name, keeps at most 1023 characters from the first " /" on, and scans
 * that tail for a silent switch outside double quotes.
 */
#include "app/command_line.h"

namespace zeq {

namespace {

constexpr size_t kTailLimit = 1023;

bool IsSilentSwitchAt(const std::string& tail, size_t i) {
  char c = tail[i];
  bool leader = c == '/' || (c == '-' && (i == 0 || tail[i - 1] == ' '));
  if (!leader || i + 1 >= tail.size()) return false;
  char s = tail[i + 1];
  if (s != 's' && s != 'S') return false;
  // The switch must end the tail or be followed by a space, so "/s" matches and "/sx" does not.
  return i + 2 == tail.size() || tail[i + 2] == ' ';
}

}  // namespace

CommandLineSwitches ParseCommandLine(const std::string& line) {
  CommandLineSwitches result;
  size_t rest = 0;
  if (!line.empty() && line[0] == '"') {
    size_t close = line.find('"', 1);
    // An unclosed program name leaves no switches at all.
    if (close == std::string::npos) return result;
    rest = close + 1;
  }
  // The search starts after a quoted name, so a " /" inside the name does not count.
  size_t at = line.find(" /", rest);
  if (at == std::string::npos) return result;
  result.switchTail = line.substr(at, kTailLimit);

  const std::string& tail = result.switchTail;
  int quotes = 0;
  for (size_t i = 0; i < tail.size(); ++i) {
    // An odd quote count means inside quotes: in `/x "a /s"` the /s follows one quote and is
    // skipped.
    if (tail[i] == '"') ++quotes;
    if (quotes % 2 == 0 && IsSilentSwitchAt(tail, i)) {
      result.silent = true;
      break;
    }
  }
  return result;
}

}  // namespace zeq
