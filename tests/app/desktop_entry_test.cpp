// The text of the desktop entries that stand for shortcuts off Windows.
#include "platform/posix/desktop_entry.h"

#include <gtest/gtest.h>

namespace zeq::os {
namespace {

TEST(DesktopEntry, ExecQuotingAndEscapes) {
  const struct {
    const char* word;
    const char* quoted;
  } cases[] = {
      {"plain", "plain"},
      {"/opt/my tool/run", "\"/opt/my tool/run\""},
      {"100%", "100%%"},
      {"a\"b", "\"a\\\"b\""},
      {"$HOME", "\"\\$HOME\""},
      {"a\\b", "\"a\\\\b\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteExecArgument(c.word), c.quoted) << c.word;
  // The string escapes come on top of the quoting: one backslash is four.
  EXPECT_EQ(EscapeDesktopValue(QuoteExecArgument("a\\b")), "\"a\\\\\\\\b\"");

  DesktopEntry e;
  e.name = "My Tool";
  e.target = "/opt/my tool/run";
  e.arguments = {"-x", "50%"};
  e.workingFolder = "/opt/my tool";
  e.comment = "Starts\nthe tool";
  std::string text = DesktopEntryText(e);
  EXPECT_EQ(text,
            "[Desktop Entry]\nType=Application\nName=My Tool\nComment=Starts\\nthe tool\n"
            "Exec=\"/opt/my tool/run\" -x 50%%\nPath=/opt/my tool\nTerminal=false\n");
}

}  // namespace
}  // namespace zeq::os
