#include "base/path.h"

#include <gtest/gtest.h>

#include <string>

#include "lead_table_guard.h"

namespace zeq {
namespace {

std::string NameOf(const char* path) {
  return NamePart(path);
}

TEST(Path, NamePartFollowsLastSeparatorOrDrive) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:name", "name"},  {"\\\\server\\share", "share"},
      {"dir/", ""},        {"a\\b/c.txt", "c.txt"},
      {"plain", "plain"},  {"", ""},
      {"C:\\dir\\f", "f"}, {"\\f", "f"},
      {"d/e\\", ""},       {"dir\\C:x", "C:x"},  // a colon after a separator is no drive
  };
  for (const auto& c : cases) EXPECT_EQ(NameOf(c.path), c.name) << c.path;
}

TEST(Path, NamePartWide) {
  EXPECT_EQ(std::u16string(NamePart(u"C:name")), u"name");
  EXPECT_EQ(std::u16string(NamePart(u"a\\b/\u00e9.txt")), u"\u00e9.txt");
  EXPECT_EQ(std::u16string(NamePart(u"dir\\")), u"");
}

TEST(Path, NamePartSkipsSeparatorBytesInsideDoubleByteCharacters) {
  test::LeadTableGuard guard;
  test::LeadTableGuard::UseDoubleByte();
  // 0x95 0x5C is one character whose second byte is '\'.
  const char path[] = "d\\\x95\x5Cx";
  EXPECT_EQ(NamePart(path), path + 2);
  // A lead byte right before the terminator does not step past it.
  const char cut[] = "a\\\x95";
  EXPECT_EQ(NamePart(cut), cut + 2);
  EXPECT_EQ(LastCharacter(cut), cut + 2);
}

TEST(Path, LastCharacterAndExtension) {
  test::LeadTableGuard guard;
  test::LeadTableGuard::UseUtf8();
  const char s[] = "ab\xC3\xA9";  // "abé" in UTF-8
  EXPECT_EQ(LastCharacter(s), s + 2);
  const char empty[] = "";
  EXPECT_EQ(LastCharacter(empty), empty);

  const char* p = "dir.d\\file.tar.gz";
  ASSERT_NE(ExtensionPart(p), nullptr);
  EXPECT_STREQ(ExtensionPart(p), ".gz");
  EXPECT_EQ(ExtensionPart("dir.d\\file"), nullptr);  // the folder's dot does not count
  EXPECT_TRUE(HasExtension("setup.EXE", "exe"));
  EXPECT_FALSE(HasExtension("setup.exe.bak", "exe"));
  EXPECT_FALSE(HasExtension("exe", "exe"));
  EXPECT_TRUE(HasExtension("a.", ""));
}

TEST(Path, HasWildcardsPrefersANonEmptyWideName) {
  EXPECT_TRUE(HasWildcards("a*", nullptr));
  EXPECT_TRUE(HasWildcards("a?", u""));
  EXPECT_FALSE(HasWildcards("a*", u"plain"));
  EXPECT_TRUE(HasWildcards("plain", u"wi?d"));
  EXPECT_FALSE(HasWildcards(nullptr, nullptr));
  EXPECT_FALSE(HasWildcards("C:\\dir\\file", nullptr));
}

TEST(Path, FolderPartAndCutNamePart) {
  const struct {
    const char* path;
    const char* folder;
    const char* cut;
  } cases[] = {
      {"C:\\dir\\f", "C:\\dir\\", "C:\\dir"},
      {"C:\\f", "C:\\", "C:\\"},
      {"\\f", "\\", "\\"},
      {"C:f", "C:", "C:"},
      {"f", "", ""},
      {"a\\f", "a\\", "a"},
      {"a/b/", "a/b/", "a/b"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    char folder[kPathSize];
    FolderPart(c.path, folder);
    EXPECT_STREQ(folder, c.folder) << c.path;
    char cut[kPathSize];
    std::snprintf(cut, sizeof(cut), "%s", c.path);
    CutNamePart(cut);
    EXPECT_STREQ(cut, c.cut) << c.path;
  }
  char small[4];
  FolderPart("abcdef\\g", small, sizeof(small));
  EXPECT_STREQ(small, "abc");
}

TEST(Path, ToBackslashes) {
  char inPlace[] = "a/b\\c/";
  ToBackslashes(inPlace);
  EXPECT_STREQ(inPlace, "a\\b\\c\\");

  char src[] = "x/y";
  char out[16] = "junk";
  ToBackslashes(src, out, sizeof(out));
  EXPECT_STREQ(out, "x\\y");
  EXPECT_STREQ(src, "x/y");  // the source stays as it was

  char ten[] = "0123456789";
  char tooSmall[10] = "junk";
  ToBackslashes(ten, tooSmall, sizeof(tooSmall));
  EXPECT_STREQ(tooSmall, "");

  test::LeadTableGuard guard;
  test::LeadTableGuard::UseDoubleByte();
  // 0x2F is never a trail byte of Shift-JIS, but the walk must still step
  // over whole characters: the second byte of 0x81 0x2F is left alone.
  char dbcs[] = "\x81/a/";
  ToBackslashes(dbcs);
  EXPECT_STREQ(dbcs, "\x81/a\\");

  // The other way: 0x5C is a Shift-JIS trail byte (0x95 0x5C is one
  // character), which must survive.
  char stored[] = "d\\\x95\\x\\";
  ToSlashes(stored);
  EXPECT_STREQ(stored, "d/\x95\\x/");
}

TEST(Path, DriveLetterAndRoot) {
  EXPECT_TRUE(IsDriveLetterPath("c:"));
  EXPECT_TRUE(IsDriveLetterPath("Z:\\x"));
  EXPECT_FALSE(IsDriveLetterPath("1:\\x"));
  EXPECT_FALSE(IsDriveLetterPath("c"));
  EXPECT_FALSE(IsDriveLetterPath(""));
  EXPECT_FALSE(IsDriveLetterPath("\\\\s\\h"));

  const struct {
    const char* path;
    const char* root;
  } cases[] = {
      {"c:\\dir\\f", "c:\\"},
      {"D:file", "D:\\"},
      {"\\\\server\\share\\dir\\f", "\\\\server\\share\\"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server", ""},
      {"\\dir\\f", ""},
      {"dir\\f", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    char root[kPathSize] = "junk";
    PathRoot(c.path, root);
    EXPECT_STREQ(root, c.root) << c.path;
  }
}

TEST(Path, SplitVersionSuffix) {
  char a[] = "file.txt;12";
  EXPECT_EQ(SplitVersionSuffix(a, nullptr, false), 12u);
  EXPECT_STREQ(a, "file.txt;12");
  EXPECT_EQ(SplitVersionSuffix(a, nullptr, true), 12u);
  EXPECT_STREQ(a, "file.txt");

  char b[] = "a;1;x";  // the last ';' counts, and what follows is not a number
  EXPECT_EQ(SplitVersionSuffix(b, nullptr, false), 0u);

  char narrow[] = "name";
  char16_t wide[] = u"n\u00e4me;7";
  EXPECT_EQ(SplitVersionSuffix(narrow, wide, true), 7u);
  EXPECT_EQ(std::u16string(wide), u"n\u00e4me");

  char both[] = "n;3";
  char16_t wideBoth[] = u"n;9";
  EXPECT_EQ(SplitVersionSuffix(both, wideBoth, true), 3u);  // the narrow name wins
  EXPECT_STREQ(both, "n");
  EXPECT_EQ(std::u16string(wideBoth), u"n");

  char none[] = "plain";
  EXPECT_EQ(SplitVersionSuffix(none, nullptr, true), 0u);
  EXPECT_STREQ(none, "plain");
}

}  // namespace
}  // namespace zeq
