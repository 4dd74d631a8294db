#include "base/safe_name.h"

#include <gtest/gtest.h>

#include <string>

#include "base/charset.h"
#include "lead_table_guard.h"

namespace zeq {
namespace {

struct RelativeCase {
  const char* stored;
  const char* result;
};

// Names that must end up inside the destination, whatever they try.
const RelativeCase kRelativeCases[] = {
    {"C:\\dir\\f", "dir\\f"},
    {"\\\\srv\\share\\d\\f", "d\\f"},
    {"..\\..\\f", "f"},
    {"a\\..\\b", "b"},
    {"...\\x", "x"},
    {"/\\x", "x"},
    {".hidden", ".hidden"},
    {"..", ""},
    {"dir\\..", "dir\\.."},
    {"..\\..\\x", "x"},
    {"C:\\x", "x"},
    {"\\x", "x"},
    {"/x", "x"},
    {"a\\..\\..\\x", "x"},
    {"a/../../x", "x"},
    {"a\\b\\..\\..\\..", ""},
    {"C:..\\x", "x"},
    {"C:x", "x"},
    {"c:\\d:\\e", "e"},  // a second drive prefix after the first is dropped too
    {"\\\\srv\\share\\C:\\..\\x", "x"},
    {"\\\\srv", "srv"},
    {"//srv/share/f", "srv/share/f"},  // only backslashes form a UNC prefix
    {".\\.\\f", "f"},
    {"./../f", "f"},
    {"dir\\.\\f", "dir\\.\\f"},
    {"d\\...\\f", "d\\...\\f"},  // three dots are a name, not a parent
    {"", ""},
    {"C:", ""},
    {"plain\\name.txt", "plain\\name.txt"},
};

TEST(RelativePart, NarrowNamesStayInsideTheDestination) {
  for (const auto& c : kRelativeCases) {
    EXPECT_STREQ(RelativePart(c.stored), c.result) << c.stored;
    char out[1024] = "junk";
    EXPECT_STREQ(RelativePart(c.stored, out, sizeof(out)), c.result) << c.stored;
    EXPECT_STREQ(out, c.result) << c.stored;
  }
}

TEST(RelativePart, WideFormAgreesWithNarrow) {
  for (const auto& c : kRelativeCases) {
    char16_t wide[256];
    ASSERT_TRUE(AnsiToWide(c.stored, wide, 256));
    char16_t out[256];
    const char16_t* result = RelativePart(wide, out, 256);
    char back[256];
    ASSERT_TRUE(WideToAnsi(result, back, sizeof(back)));
    EXPECT_STREQ(back, c.result) << c.stored;
    ASSERT_TRUE(WideToAnsi(out, back, sizeof(back)));
    EXPECT_STREQ(back, c.result) << c.stored;
  }
}

TEST(RelativePart, ResultNeverStartsWithARootOrParent) {
  // Every arrangement of a few dangerous pieces: none may leave a result
  // that is absolute, has a drive, or climbs out with "..".
  const char* pieces[] = {"..", ".", "\\", "/", "C:", "x", "\\\\s\\h\\", "...", "a"};
  const int n = sizeof(pieces) / sizeof(pieces[0]);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k)
        for (int l = 0; l < n; ++l) {
          std::string s = std::string(pieces[i]) + pieces[j] + pieces[k] + pieces[l];
          std::string r = RelativePart(s.c_str());
          SCOPED_TRACE(s + " -> " + r);
          EXPECT_FALSE(!r.empty() && (r[0] == '\\' || r[0] == '/'));
          EXPECT_FALSE(r.size() >= 2 && r[1] == ':');
          EXPECT_NE(r, "..");
          EXPECT_NE(r.rfind("..\\", 0), 0u);
          EXPECT_NE(r.rfind("../", 0), 0u);
          for (const char* bad : {"\\..\\", "/../", "\\../", "/..\\"})
            EXPECT_EQ(r.find(bad), std::string::npos);
        }
}

TEST(RelativePart, InPlace) {
  char name[] = "C:\\..\\dir\\f.txt";
  RelativePart(name, name, sizeof(name));
  EXPECT_STREQ(name, "dir\\f.txt");
  char16_t wide[] = u"\\\\s\\h\\x";
  RelativePart(wide, wide, sizeof(wide) / sizeof(wide[0]));
  EXPECT_EQ(std::u16string(wide), u"x");
}

TEST(RelativePart, OutputIsCutAtAWholeCharacter) {
  // "é" is two bytes; a 4-byte buffer holds "aé" but not "aéé".
  char out[4];
  RelativePart("a\xC3\xA9\xC3\xA9", out, sizeof(out));
  EXPECT_STREQ(out, "a\xC3\xA9");
  char16_t wideOut[3];
  RelativePart(u"\\abcd", wideOut, 3);
  EXPECT_EQ(std::u16string(wideOut), u"ab");
}

TEST(ValidName, Rules) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"c:x", true},    {"ab:c", false},
      {"a\tb", false},  {"", false},
      {"a|b", false},   {"a?", false},
      {"*", false},     {"<x", false},
      {"x>", false},    {"q\"", false},
      {"ok.txt", true}, {"dir\\f", true},
      {":a", true},     {"a:", true},
      {"\x7f", true},   {"\xC3\xA9t\xC3\xA9", true},  // UTF-8 letters are no control characters
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidName(c.name), c.valid) << c.name;
}

TEST(ValidName, MakeValidReplacesWhatIsRejected) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"a<b>:c", "a_b__c"}, {"c:x", "c:x"},    {"c:x:y", "c:x_y"},
      {"a\x01z", "a_z"},    {"?*|\"", "____"}, {"fine", "fine"},
  };
  for (const auto& c : cases) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%s", c.before);
    MakeValidName(buf);
    EXPECT_STREQ(buf, c.after) << c.before;
    EXPECT_TRUE(IsValidName(buf)) << c.before;
  }
}

TEST(ValidName, DoubleByteTrailBytesAreNotExamined) {
  test::LeadTableGuard guard;
  test::LeadTableGuard::UseDoubleByte();
  // 0x81 0x3F: the second byte is '?' but belongs to the character.
  char name[] = "\x81?<";
  MakeValidName(name);
  EXPECT_STREQ(name, "\x81?_");
}

}  // namespace
}  // namespace zeq
