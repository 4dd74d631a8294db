// The installer's own options on Linux, taken from the front of the command
// line before the program's usual command line ("/s", "-s" and the switch
// tail) is read from what is left.
#pragma once

#include <string>

namespace zeq::tty {

enum class OptionAction { Install, Help, List, Check, Error };

struct Options {
  OptionAction action = OptionAction::Install;
  std::string target;  // --target DIR: the destination, created when missing
  bool overwrite = false;
  bool skipExisting = false;
  std::string problem;  // for Error
  int taken = 0;        // arguments after the program name used up here
};

// Reads the leading "--" options of argv; the first other argument, or
// "--" itself (taken), ends them. Unknown "--" words are left to the
// program's command line.
Options ParseOptions(int argc, char** argv);

// The text of --help; `program` is the name it was started by.
std::string UsageText(const char* program);

// --list: the entries of the program's own archive; returns the exit code.
int ListEntries(const std::string& modulePath);
// --check: every entry decoded and checked, nothing written; the exit code
// of an extraction.
int CheckEntries(const std::string& modulePath);

}  // namespace zeq::tty
