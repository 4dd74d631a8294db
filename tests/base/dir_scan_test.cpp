/*
 * Checks DirScanner, FoundFile records and FindOneFile against a scratch folder built in SetUp.
 * Paths go in with '\' as the separator and come back the same way, and ScanAll keys each record
 * by its name part. The tests cover which entries a mask selects and what a record holds: size,
 * times, wide name, and the folder and link flags. They also cover how missing paths and a fresh
 * mask are handled.
 */
#include "base/dir_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "base/path.h"

namespace zeq {
namespace {

// A scratch tree: a.txt (5 bytes), b.TXT, c.doc, \xC3\xA9.txt, .hidden,
// sub/ with sub/d.txt, and a link to sub.
class DirScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The zone is set to UTC so that the broken-down write time checked later does not depend on
    // the machine's zone; TearDown unsets it again.
    setenv("TZ", "UTC0", 1);
    tzset();
    char tmpl[] = "/tmp/zeq-dirscan-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    Write("a.txt", "hello");
    Write("b.TXT", "");
    Write("c.doc", "x");
    Write("\xC3\xA9.txt", "e");
    Write(".hidden", "");
    ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0755), 0);
    Write("sub/d.txt", "dd");
    ASSERT_EQ(symlink("sub", (root_ + "/link").c_str()), 0);
    // 2001-02-03 04:05:06.5 UTC on a.txt.
    struct timespec times[2] = {{981173106, 500000000}, {981173106, 500000000}};
    // AT_SYMLINK_NOFOLLOW sets the time on a.txt itself. The half second in nanoseconds exercises
    // the fraction field.
    ASSERT_EQ(utimensat(AT_FDCWD, (root_ + "/a.txt").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    unsetenv("TZ");
    tzset();
  }
  void Write(const char* name, const char* content) {
    FILE* f = fopen((root_ + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs(content, f);
    fclose(f);
  }
  // The program writes '\' inside paths; the mask says so too.
  std::string Mask(const char* name) const { return root_ + "\\" + name; }

  std::map<std::string, FoundFile> ScanAll(const char* pattern) {
    std::map<std::string, FoundFile> found;
    DirScanner scanner;
    scanner.SetScanMask(Mask(pattern).c_str());
    FoundFile f;
    while (scanner.NextFound(f)) {
      // Each returned name must start with the root and a '\', so the scan yields full paths.
      EXPECT_EQ(std::string(f.name).rfind(root_ + "\\", 0), 0u) << f.name;
      found[NamePart(f.name)] = f;
    }
    EXPECT_FALSE(f.searchError);
    return found;
  }

  std::string root_;
};

TEST_F(DirScanTest, ScansAFolderWithoutDotEntries) {
  auto found = ScanAll("*");
  std::set<std::string> names;
  for (const auto& [name, f] : found) names.insert(name);
  // The "." and ".." entries are left out, while the dot-named .hidden file is kept.
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.TXT", "c.doc", "\xC3\xA9.txt", ".hidden",
                                          "sub", "link"}));
  EXPECT_TRUE(found["sub"].isFolder);
  EXPECT_FALSE(found["a.txt"].isFolder);
  // A link is reported as a link, never as the folder it points to.
  EXPECT_FALSE(found["link"].isFolder);
  EXPECT_NE(found["link"].attributes & os::kAttrReparsePoint, 0u);
}

TEST_F(DirScanTest, RecordContents) {
  auto found = ScanAll("*.txt");
  ASSERT_EQ(found.count("a.txt"), 1u);
  const FoundFile& a = found["a.txt"];
  EXPECT_EQ(std::string(a.name), root_ + "\\a.txt");
  EXPECT_EQ(a.wideName[0], 0);  // plain ASCII: no wide copy
  EXPECT_EQ(a.size, 5u);
  EXPECT_EQ(a.lastWriteTime.year, 2001);
  EXPECT_EQ(a.lastWriteTime.month, 2);
  EXPECT_EQ(a.lastWriteTime.day, 3);
  EXPECT_EQ(a.lastWriteTime.hour, 4);
  EXPECT_EQ(a.lastWriteTime.minute, 5);
  EXPECT_EQ(a.lastWriteTime.second, 6);
  // fraction counts 100-nanosecond units: 500000000 ns / 100 = 5000000.
  EXPECT_EQ(a.lastWriteTime.fraction, 5000000);
  // The raw time counts 100-ns ticks from the FILETIME epoch. It is the Unix seconds plus the
  // 11644473600 seconds between the two epochs, times 10^7, plus the 5000000 fraction.
  EXPECT_EQ(a.rawLastWriteTime, (981173106ULL + 11644473600ULL) * 10000000ULL + 5000000ULL);
  EXPECT_EQ(a.dosTime, FieldsToDos(a.lastWriteTime));

  ASSERT_EQ(found.count("\xC3\xA9.txt"), 1u);
  const FoundFile& e = found["\xC3\xA9.txt"];
  std::u16string wide(e.wideName);
  ASSERT_GE(wide.size(), 5u);
  EXPECT_EQ(wide.substr(wide.size() - 5), u"\u00e9.txt");
}

TEST_F(DirScanTest, MasksSelectLikeTheWindowsSearch) {
  const struct {
    const char* mask;
    std::set<std::string> names;
  } cases[] = {
      {"*.txt", {"a.txt", "\xC3\xA9.txt"}},  // POSIX names are case-sensitive
      {"a.*", {"a.txt"}},
      {"?.doc", {"c.doc"}},
      {"?.txt", {"a.txt", "\xC3\xA9.txt"}},  // '?' takes a whole character
      {"*.*", {"a.txt", "b.TXT", "c.doc", "\xC3\xA9.txt", ".hidden", "sub", "link"}},
      {"su*", {"sub"}},
      {"*.none", {}},
  };
  // "*.*" also selects names without a dot, such as sub and link, as a Windows search does.
  for (const auto& c : cases) {
    std::set<std::string> names;
    for (const auto& [name, f] : ScanAll(c.mask)) names.insert(name);
    EXPECT_EQ(names, c.names) << c.mask;
  }
}

TEST_F(DirScanTest, FindOneFile) {
  FoundFile f;
  EXPECT_TRUE(FindOneFile(Mask("a.txt").c_str(), nullptr, f));
  EXPECT_EQ(f.size, 5u);
  EXPECT_EQ(std::string(f.name), Mask("a.txt"));
  EXPECT_TRUE(FindOneFile(Mask("sub").c_str(), nullptr, f));
  EXPECT_TRUE(f.isFolder);
  // A null narrow name together with an empty wide name finds nothing.
  EXPECT_TRUE(FindOneFile(nullptr, u"", f) == false);

  // The wide name wins when it is given.
  std::u16string wide(root_.begin(), root_.end());  // the scratch path is ASCII
  wide += u"\\\u00e9.txt";
  EXPECT_TRUE(FindOneFile("ignored", wide.c_str(), f));
  EXPECT_EQ(std::string(f.name), Mask("\xC3\xA9.txt"));

  const char* missing[] = {"nothing", "nothing\\deeper", "a.txt\\below"};
  for (const char* m : missing) {
    // searchError is set beforehand to show that a plain miss clears it, even for a path below a
    // file.
    f.searchError = true;
    EXPECT_FALSE(FindOneFile(Mask(m).c_str(), nullptr, f)) << m;
    EXPECT_FALSE(f.searchError) << m;
  }
  // Wildcards are not expanded here: a.t?t matches nothing and is not treated as a search error.
  EXPECT_FALSE(FindOneFile(Mask("a.t?t").c_str(), nullptr, f));
  EXPECT_FALSE(f.searchError);
}

TEST_F(DirScanTest, ScannerEdgeCases) {
  DirScanner scanner;
  FoundFile f;
  EXPECT_FALSE(scanner.NextFound(f));  // no mask yet
  scanner.SetScanMask(Mask("missing\\*").c_str());
  // A mask inside a missing folder ends the scan at once, without a search error.
  EXPECT_FALSE(scanner.NextFound(f));
  EXPECT_FALSE(f.searchError);

  // A new mask starts over, also in the middle of a search.
  scanner.SetScanMask(Mask("*").c_str());
  ASSERT_TRUE(scanner.NextFound(f));
  scanner.SetScanMask(Mask("sub\\*").c_str());
  ASSERT_TRUE(scanner.NextFound(f));
  EXPECT_EQ(std::string(f.name), Mask("sub\\d.txt"));
  EXPECT_FALSE(scanner.NextFound(f));
  EXPECT_FALSE(scanner.NextFound(f));  // stays at the end
}

}  // namespace
}  // namespace zeq
