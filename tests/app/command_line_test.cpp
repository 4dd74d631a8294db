#include "app/command_line.h"

#include <gtest/gtest.h>

namespace zeq {
namespace {

struct Case {
  const char* line;
  bool silent;
  const char* tail;
};

TEST(CommandLine, SilentSwitchAndTail) {
  const Case cases[] = {
      {"setup.exe /s", true, " /s"},
      {"setup.exe /S", true, " /S"},
      {"setup.exe -s", false, ""},                   // no blank-slash: the tail is empty
      {"setup.exe /x -s", true, " /x -s"},           // "-s" as a word of its own in the tail
      {"setup.exe /x a-s", false, " /x a-s"},        // "-s" glued to a word
      {"setup.exe /x \"/s\"", false, " /x \"/s\""},  // inside quotes
      {"setup.exe /d \"a /s\"", false, " /d \"a /s\""},
      {"setup.exe /silent", false, " /silent"},
      {"setup.exe /x/s", true, " /x/s"},  // '/' counts anywhere
      {"\"C:\\Program Files\\setup.exe\" /s", true, " /s"},
      {"\"C:\\my /s dir\\setup.exe\" /q", false, " /q"},  // the quoted name is not scanned
      {"\"C:\\my dir\\setup.exe /s", false, ""},          // unclosed quote: nothing at all
      {"setup.exe", false, ""},
      {"setup.exe /s\t", false, " /s\t"},  // only a blank or the end may follow
      {"setup.exe /x \"q\" /s", true, " /x \"q\" /s"},
  };
  for (const Case& c : cases) {
    CommandLineSwitches s = ParseCommandLine(c.line);
    EXPECT_EQ(s.silent, c.silent) << c.line;
    EXPECT_EQ(s.switchTail, c.tail) << c.line;
  }
}

TEST(CommandLine, TailIsCappedAt1023Characters) {
  std::string line = "setup.exe /" + std::string(2000, 'a');
  EXPECT_EQ(ParseCommandLine(line).switchTail.size(), 1023u);
}

}  // namespace
}  // namespace zeq
