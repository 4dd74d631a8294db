/*
 * Checks FormatText, a printf-style formatter with a 1024-character cap; SameFormatArguments,
 * which tells whether two format strings read the same kinds of argument in the same order; and
 * ProgressPercent.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <string>

#include "base/message_log.h"

namespace zeq {
namespace {

TEST(Format, Conversions) {
  char out[2048];
  struct Case {
    std::string expected;
    size_t n;
  };
  // The comma operator runs the call before out is read into the string.
  EXPECT_EQ((FormatText(out, sizeof out, "%s|%d|%u|%x|%X|%c|%%", "ab", -5, 7u, 255u, 255u, 'z'),
             std::string(out)),
            "ab|-5|7|ff|FF|z|%");
  FormatText(out, sizeof out, "[%5s][%-5s][%05d][%-4d][%.2s][%#x][%08X]", "ab", "ab", -42, 3, "abc",
             0x1fu, 0xABCu);
  EXPECT_EQ(std::string(out), "[   ab][ab   ][-0042][3   ][ab][0x1f][00000ABC]");
  // A null string argument prints as nothing.
  FormatText(out, sizeof out, "%s", static_cast<const char*>(nullptr));
  EXPECT_EQ(std::string(out), "");
  // An unknown conversion and a trailing lone percent sign are copied as they stand.
  FormatText(out, sizeof out, "%q%");
  EXPECT_EQ(std::string(out), "%q%");
}

TEST(Format, OutputIsCappedAt1024AndAtTheBuffer) {
  char out[4096];
  std::string big(3000, 'x');
  // The return is the count written: 3000 characters are cut to 1024 although the buffer holds
  // 4096.
  EXPECT_EQ(FormatText(out, sizeof out, "%s", big.c_str()), 1024u);
  EXPECT_EQ(std::string(out).size(), 1024u);
  char small[8];
  // Eight bytes hold seven characters and the terminator.
  EXPECT_EQ(FormatText(small, sizeof small, "%s", "abcdefghij"), 7u);
  EXPECT_EQ(std::string(small), "abcdefg");
}

TEST(FormatText, SameFormatArguments) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Installed %d files (%s bytes)", "%d Dateien (%s Bytes)", true},
      {"%d of %s", "%s of %d", false},  // swapped: a number read as a string
      {"%s", "%s %s", false},           // one more than passed
      {"%s %s", "%s", false},
      {"%u%%", "%-8lu %% done", true},  // flags, width, size and "%%"
      {"%x %c", "%d %i", true},         // all integers
      {"100%", "100% %q", true},        // unknown conversions read nothing
      {"%.3s", "%s", true},
      {"text", "Text %", true},  // a lone '%' at the end reads nothing
      {"", "%s", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameFormatArguments(c.a, c.b), c.same) << c.a << " | " << c.b;
  }
}

TEST(Progress, Percent) {
  // A zero total gives 0, and done beyond the total is held at 100.
  EXPECT_EQ(ProgressPercent(5, 0), 0u);
  EXPECT_EQ(ProgressPercent(2000, 1000), 100u);
  EXPECT_EQ(ProgressPercent(500, 1000), 50u);
  // 2000000 and 4000000 shift to 7812 and 15625, and 781200 / 15625 truncates to 49.
  EXPECT_EQ(ProgressPercent(2000000, 4000000), 49u);  // both shifted right by 8 first
  EXPECT_EQ(ProgressPercent(1000000, 1000000), 100u);
  // Shifted, these are 15625000 and 16015625; 1562500000 / 16015625 truncates to 97.
  EXPECT_EQ(ProgressPercent(4000000000u, 4100000000u), 97u);
}

}  // namespace
}  // namespace zeq
