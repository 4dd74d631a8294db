/*
 * Tests the script text helpers. ReadScriptLine cuts text into lines, optionally splitting each at
 * the first "=" into an untrimmed keyword and an environment-expanded value. SplitField takes
 * comma fields with quote rules, ReadTextBlock collects a brace block with CRLF ends, and the
 * small helpers unescape questions and end paths with a backslash. Each reader returns where the
 * next call continues and nullptr when nothing is left, so the local collectors simply loop until
 * nullptr.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/script_text.h"
#include "platform/environment.h"

namespace zeq {
namespace {

struct Line {
  std::string keyword, value;
  bool hasValue;
};

// The same Line is reused; hasValue is false for a line without "=" even after a line that had
// one, so every field is rewritten on each call.
std::vector<Line> Lines(const char* text) {
  std::vector<Line> out;
  Line l;
  const char* p = text;
  while ((p = ReadScriptLine(p, l.keyword, &l.value, &l.hasValue)) != nullptr) out.push_back(l);
  return out;
}

std::vector<std::string> RawLines(const char* text) {
  std::vector<std::string> out;
  std::string l;
  const char* p = text;
  while ((p = ReadScriptLine(p, l)) != nullptr) out.push_back(l);
  return out;
}

// CR, LF and CRLF each end one line, and a final line needs no end. A trailing end adds no empty
// line, so "a\r" is one line and "" or nullptr gives none.
TEST(ScriptLines, EveryLineEndEndsALine) {
  EXPECT_EQ(RawLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(RawLines("a\r"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(RawLines("a\n\nb\r\n\r\n"), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(RawLines(""), (std::vector<std::string>{}));
  std::string line;
  EXPECT_EQ(ReadScriptLine(nullptr, line), nullptr);
}

TEST(ScriptLines, TheFirstEqualsSignSplitsKeywordAndValue) {
  auto lines = Lines("Path=a=b\r\nSilent\r\nSilent=\r\n Title = x ");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].keyword, "Path");
  EXPECT_EQ(lines[0].value, "a=b");
  EXPECT_TRUE(lines[0].hasValue);
  EXPECT_EQ(lines[1].keyword, "Silent");
  EXPECT_FALSE(lines[1].hasValue);
  EXPECT_EQ(lines[2].value, "");
  EXPECT_TRUE(lines[2].hasValue);
  // Nothing is trimmed.
  EXPECT_EQ(lines[3].keyword, " Title ");
  EXPECT_EQ(lines[3].value, " x ");
  // Without a value buffer "=" is an ordinary character.
  EXPECT_EQ(RawLines("Path=a=b"), (std::vector<std::string>{"Path=a=b"}));
}

// A set name is replaced and an unset one is kept with its percent signs, as are a lone "%" and
// "%%". In the last case the unset name fails, and its closing "%" then opens "%ZEQ_SCRIPT_VAR%",
// giving "%ZEQ_SCRIPT_UNSET" plus "expanded".
TEST(ScriptLines, ValuesAreExpandedFromTheEnvironment) {
  ::setenv("ZEQ_SCRIPT_VAR", "expanded", 1);
  ::unsetenv("ZEQ_SCRIPT_UNSET");
  struct Case {
    const char* line;
    std::string value;
  } cases[] = {
      {"Path=%ZEQ_SCRIPT_VAR%\\App", "expanded\\App"},
      {"Path=%ZEQ_SCRIPT_UNSET%\\App", "%ZEQ_SCRIPT_UNSET%\\App"},
      {"Text=100% sure", "100% sure"},
      {"Text=%% and %ZEQ_SCRIPT_VAR%", "%% and expanded"},
      {"Text=50%ZEQ_SCRIPT_VAR%", "50expanded"},
      {"Text=%ZEQ_SCRIPT_UNSET%ZEQ_SCRIPT_VAR%", "%ZEQ_SCRIPT_UNSETexpanded"},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.line).at(0).value, c.value) << c.line;
  // The keyword part is not expanded.
  EXPECT_EQ(Lines("%ZEQ_SCRIPT_VAR%=x").at(0).keyword, "%ZEQ_SCRIPT_VAR%");
}

// With the variable unset %ProgramFiles% still expands, to ProgramFilesFolder(); a set variable
// takes precedence.
TEST(ScriptLines, ProgramFilesIsKnownWithoutItsVariable) {
  ::unsetenv("ProgramFiles");
  EXPECT_EQ(Lines("Path=%ProgramFiles%\\App").at(0).value, os::ProgramFilesFolder() + "\\App");
  ::setenv("ProgramFiles", "/srv/programs", 1);
  EXPECT_EQ(Lines("Path=%ProgramFiles%\\App").at(0).value, "/srv/programs\\App");
  ::unsetenv("ProgramFiles");
}

// The folder depends on the effective user: root gets /opt, others get .local/opt under HOME.
TEST(ScriptLines, ProgramFilesFolderIsPerUserOrSystemWide) {
  std::string saved = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(os::ProgramFilesFolder(), ::geteuid() == 0 ? "/opt" : "/home/someone/.local/opt");
  ::setenv("HOME", saved.c_str(), 1);
}

// The value is cut to kScriptLineLimit characters and the rest of that line is skipped, so the
// next line is still read as "Silent".
TEST(ScriptLines, LongLinesAreCut) {
  std::string text = "Title=" + std::string(5000, 'x') + "\nSilent=1";
  auto lines = Lines(text.c_str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].value.size(), kScriptLineLimit);
  EXPECT_EQ(lines[1].keyword, "Silent");
}

std::vector<std::string> Fields(const char* value) {
  std::vector<std::string> out;
  std::string f;
  const char* p = value;
  while ((p = SplitField(p, f)) != nullptr) out.push_back(f);
  return out;
}

TEST(ScriptFields, EveryQuotingRule) {
  struct Case {
    const char* value;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      // A quoted field may hold commas; the blank after the quote stays.
      {"a,\"b,c\" ,d", {"a", "b,c ", "d"}},
      // A quote without a partner is an ordinary character.
      {"a,\"b", {"a", "\"b"}},
      {"\"", {"\""}},
      // Two quotes alone are an empty field; inside a field they are one quote.
      {"\"\",b", {"", "b"}},
      {"\"\"", {""}},
      {"a\"\"b,c", {"a\"b", "c"}},
      {"\"a\"\"b, c\",d", {"a\"b, c", "d"}},
      // Blanks and tabs after a comma are skipped; others are kept.
      {"  a , \t b", {"  a ", "b"}},
      {"a,", {"a"}},
      {"a,,b", {"a", "", "b"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Fields(c.value), c.fields) << c.value;
}

// After "a," the returned pointer sits on the terminator; the next call returns nullptr and clears
// the field, so Fields yields just "a".
TEST(ScriptFields, AFieldAtTheEndLeavesOneEmptyCallAfterIt) {
  std::string f = "x";
  const char* p = SplitField("a,", f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(f, "a");
  EXPECT_EQ(*p, '\0');
  EXPECT_EQ(SplitField(p, f), nullptr);
  EXPECT_EQ(f, "");
}

// A first line starting with "{" opens the block and a line starting with "}" closes it, with the
// rest of either line ignored. Lines lose their trailing blanks and each gets CRLF; without braces
// the block runs to the end of the text.
TEST(ScriptBlocks, BracesBlanksAndEnd) {
  struct Case {
    const char* text;
    std::string block;
  } cases[] = {
      {"{\r\nFirst line\r\nSecond line   \r\n}\r\nTitle=x", "First line\r\nSecond line\r\n"},
      {"No braces\nat all", "No braces\r\nat all\r\n"},
      // "{" only opens the block while it is still empty.
      {"{\n{\nA\n{\n}", "A\r\n{\r\n"},
      {"{ ignored\nA\n} the rest is ignored\nB", "A\r\n"},
      {"}\nA", ""},
      {"", ""},
      // Neither "=" nor "%" means anything inside a block.
      {"{\nTitle=%ZEQ_SCRIPT_VAR%\n}", "Title=%ZEQ_SCRIPT_VAR%\r\n"},
      // An empty line inside is kept.
      {"A\n\nB\n}", "A\r\n\r\nB\r\n"},
      {"A  \n  \n}", "A\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadTextBlock(c.text), c.block) << c.text;
}

// 2000 lines of 61 characters give 122000 characters of input, which must come back at no more
// than kScriptBlockLimit.
TEST(ScriptBlocks, LargeBlocksAreCut) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += std::string(60, 'x') + "\n";
  EXPECT_LE(ReadTextBlock(text.c_str()).size(), kScriptBlockLimit);
}

// A doubled backslash becomes one and "\n" becomes a newline, while an unknown escape like "\x"
// and a backslash at the very end stay as written.
TEST(ScriptHelpers, UnescapeQuestion) {
  std::string q = "a\\\\b\\nc\\x\\";
  UnescapeQuestion(q);
  EXPECT_EQ(q, "a\\b\nc\\x\\");
}

// A backslash is added unless the string already ends with one; a trailing "/" does not count, so
// "/tmp/" gains one.
TEST(ScriptHelpers, AddTrailingBackslash) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", "\\"}, {"a", "a\\"}, {"a\\", "a\\"}, {"/tmp/", "/tmp/\\"}};
  for (const auto& c : cases) {
    std::string p = c.in;
    AddTrailingBackslash(p);
    EXPECT_EQ(p, c.out) << c.in;
  }
}

}  // namespace
}  // namespace zeq
