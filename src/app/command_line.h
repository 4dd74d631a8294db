// The installer's command line: the switch tail and the silent switch.
#pragma once

#include <string>

namespace zeq {

struct CommandLineSwitches {
  std::string switchTail;  // text from the first " /" on (at most 1023 characters)
  bool silent = false;     // "/s" outside quotes, or "-s" as a word of its own in the tail
};

CommandLineSwitches ParseCommandLine(const std::string& line);

}  // namespace zeq
