/*
 * Prepares the command of a program to run: appends the command-line switch tail and splits a
 * command into name, written name and parameters.
 */
#include "app/program_command.h"

namespace zeq {

void AppendSwitchTail(std::string& command, const std::string& tail) {
  if (tail.empty()) return;
  // A blank separates command and tail unless the tail begins with one; an empty tail changes
  // nothing.
  if (tail[0] != ' ') command += ' ';
  command += tail;
}

ProgramCommand SplitProgramCommand(const std::string& command, bool slashStartsSwitches) {
  std::string text = command;
  size_t start = !text.empty() && text[0] == '"' ? 1 : 0;
  size_t end = text.size();
  ProgramCommand out;
  for (size_t p = 0; p < text.size(); ++p) {
    if (text[p] == '"') {
      size_t close = text.find('"', p + 1);
      // An unclosed quote ends the scan, so the whole text after any opening quote is the name and
      // there are no parameters.
      if (close == std::string::npos) break;
      // The closing quote turns into the blank that ends the name.
      text[close] = ' ';
      p = close;
    }
    if (text[p] == ' ') {
      end = p;
      out.parameters = text.substr(p + 1);
      out.hasParameters = true;
      break;
    }
    // A slash right after a character ends the name there: setup/S gives name setup and parameters
    // /S.
    if (slashStartsSwitches && p + 1 < text.size() && text[p + 1] == '/') {
      end = p + 1;
      out.parameters = text.substr(p + 1);
      out.hasParameters = true;
      break;
    }
  }
  out.writtenName = text.substr(0, end);
  // start skips an opening quote that writtenName keeps: "a b" c gives name a b, written name "a b
  // and parameters " c".
  out.name = end > start ? text.substr(start, end - start) : std::string();
  return out;
}

}  // namespace zeq
