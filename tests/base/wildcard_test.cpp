/*
 * Checks MatchWildcard against tables of mask, name and expected result, once ignoring case and
 * once honouring it, and then with very long names and masks. It also checks MatchFileMask, which
 * applies a mask to a backslash-separated relative path. Each loop streams the mask and the name
 * into the failure message, so the row that failed can be identified.
 */
#include "base/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace zeq {
namespace {

// One table row: the mask, the name it is tried against, and whether they should match.
struct WildCase {
  const char* mask;
  const char* name;
  bool match;
};

TEST(MatchWildcard, CaseInsensitive) {
  const WildCase cases[] = {
      {"*.txt", "A.TXT", true},
      {"*.", "readme", true},
      {"*.", "readme.", true},
      {"*.", "a.b", false},
      {"*.*", "readme", true},
      {"*.*", "a.b.c", true},
      {"*", "", true},
      {"*", "anything.at.all", true},
      {"a?c", "ac", false},
      {"a?c", "abc", true},
      {"a?c", "ABC", true},
      {"*.t?t", "x.y.txt", true},
      {"*.t?t", "x.y.tx", false},
      {"name.*", "name", true},
      {"name.*", "name.ext", true},
      {"name.*", "names", false},
      {"name.", "name", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "a.b.txt", true},  // more dots after the first: the general search
      {"*.txt", "txt", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*x", "abx", true},
      {"*x", "abxy", false},
      {"?", "", false},
      {"", "", true},
      {"", "a", false},
      {"abc", "ab", false},
      {"*.doc", "letter.DOC", true},
      {"*.do?", "letter.doc", true},
      {"\xC3\xA9t\xC3\xA9.*", "\xC3\x89T\xC3\x89.txt", true},  // été / ÉTÉ
      {"caf?", "caf\xC3\xA9", true},                           // '?' takes a whole character
      {"??", "\xC3\xA9", false},
      {"*?", "\xE2\x82\xAC", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchWildcard(c.mask, c.name, false), c.match) << c.mask << " vs " << c.name;
}

// With the flag set, literal letters must agree in case, while '?' still accepts a letter of
// either case.
TEST(MatchWildcard, CaseSensitive) {
  const WildCase cases[] = {
      {"*.txt", "A.TXT", false}, {"*.TXT", "A.TXT", true},    {"a?c", "aBc", true},
      {"ABC", "abc", false},     {"*.t?t", "x.y.TXT", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchWildcard(c.mask, c.name, true), c.match) << c.mask << " vs " << c.name;
}

// A 3004-character name must still match on its extension, and 2000 '?' against five characters
// must fail, so neither side may be cut short.
TEST(MatchWildcard, LongNamesAreMatchedWhole) {
  std::string name(3000, 'a');
  name += ".txt";
  EXPECT_TRUE(MatchWildcard("*.TXT", name.c_str(), false));
  std::string mask(2000, '?');
  EXPECT_FALSE(MatchWildcard(mask.c_str(), "short", false));
}

// From the rows: a mask with a wildcard and no folder applies to the last name in any folder. A
// bare folder name selects that folder and everything below it. Names of the "__ZEQ_n.tmp" form
// are skipped by "*" in either case, but they match when named exactly.
TEST(MatchFileMask, Selection) {
  const WildCase cases[] = {
      {"docs", "docs\\a.txt", true},
      {"docs", "docs", true},
      {"DOCS", "docs\\sub\\a.txt", true},
      {"docs", "docsx\\a.txt", false},
      {"docs", "docs.txt", false},
      {"*.txt", "sub\\a.txt", true},
      {"*.txt", "a.txt", true},
      {"*.txt", "a.doc", false},
      {"sub\\*.txt", "sub\\deeper\\a.txt", true},
      {"sub\\*.txt", "sub\\a.txt", true},
      {"sub\\*.txt", "other\\a.txt", false},
      {"sub\\*.txt", "a.txt", false},
      {"*", "__ZEQ_1.tmp", false},
      {"*", "dir\\__zeq_2.tmp", false},
      {"__ZEQ_1.tmp", "__ZEQ_1.tmp", true},
      {"*", "anything", true},
      {"sub\\a.txt", "sub\\a.txt", true},
      {"sub\\a.txt", "other\\a.txt", false},
      {"a.txt", "sub\\a.txt", false},  // no wildcard: the folders must agree
      {"s*\\a.txt", "sub\\a.txt", true},
      {"s*\\a.txt", "other\\a.txt", false},
      {"sub\\", "sub\\a.txt", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchFileMask(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

}  // namespace
}  // namespace zeq
