// The POSIX module builds the command-line text the Windows module is given
// from its argument list: the words must read back as they were, and the
// quotes must stay paired so that the silent switch is found after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/argument_words.h"
#include "platform/process.h"

namespace zeq {
namespace {

std::string LineOf(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  os::SetArguments(static_cast<int>(argv.size()), argv.data());
  return os::CommandLine();
}

TEST(PosixCommandLine, WordsReadBackAndQuotesStayPaired) {
  const struct {
    std::vector<std::string> words;
    const char* line;
  } cases[] = {
      {{"setup", "/s"}, "setup /s"},
      {{"setup", "two words", ""}, "setup \"two words\" \"\""},
      // A quote inside a word is doubled, not escaped with a backslash.
      {{"setup", "say \"hi\"", "x\"y"}, "setup \"say \"\"hi\"\"\" \"x\"\"y\""},
      // Backslashes that end a quoted word follow its closing quote.
      {{"setup", "my dir\\\\", "a\\b c"}, "setup \"my dir\"\\\\ \"a\\b c\""},
      {{"setup", "no\\blank\\"}, "setup no\\blank\\"},
  };
  for (const auto& c : cases) {
    const std::string line = LineOf(c.words);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(os::SplitArgumentWords(line.c_str()), c.words) << line;
  }
}

TEST(PosixCommandLine, SilentSwitchAfterAWordWithAQuote) {
  // Written as \" the quote left the tail with an odd count, and /s looked
  // quoted.
  EXPECT_TRUE(ParseCommandLine(LineOf({"setup", "/p", "q\"r", "/s"})).silent);
  EXPECT_TRUE(ParseCommandLine(LineOf({"setup", "/p", "dir \\", "/s"})).silent);
  EXPECT_FALSE(ParseCommandLine(LineOf({"setup", "/p", "q /s"})).silent);
}

}  // namespace
}  // namespace zeq
