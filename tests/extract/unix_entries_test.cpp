// Entries made on Unix: permission bits within the umask, links created
// last and only when they lead inside the destination.
#include "extract/unix_entries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "base/error_state.h"
#include "extract/extract_fixture.h"

namespace zeq::test {
namespace {

// Link targets worked out by hand against a tree where "lib/cur" is a link.
TEST(LinkTargetTest, StaysInsideOnlyThroughRealFolders) {
  const std::set<std::string> links = {"lib/cur", "up"};
  auto isLink = [&links](const std::string& name) { return links.count(name) != 0; };
  struct Case {
    const char* link;
    const char* target;
    bool inside;
  } cases[] = {
      {"lib\\libfoo.so", "libfoo.so.1", true},
      {"lib\\libfoo.so", "./libfoo.so.1", true},
      {"lib\\x", "../share/doc", true},      // lib/.. is the root: inside
      {"docs", "share/doc", true},           // a link to a folder
      {"lib\\x", "../../outside", false},    // one above the root
      {"top", "../outside", false},          // at the root, '..' leaves
      {"top", "/etc/passwd", false},         // absolute
      {"top", "", false},                    // no target at all
      {"a\\b\\c", "../../../x", false},      // exactly one level too far
      {"a\\b\\c", "../../x", true},          // a/b/c: a/b, a, root: x
      {"lib\\y", "cur/../x", false},         // climbs out of a link
      {"lib\\y", "cur/sub/../../x", false},  // inside a link, then out
      {"lib\\y", "cur/x", true},             // into a link, no climbing
      {"z", "up/..", false},                 // "up" is a link itself
      {"lib\\y", "a//b/./c", true},          // empty and '.' parts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + " -> " + c.target);
    EXPECT_EQ(LinkTargetStaysInside(c.link, c.target, isLink), c.inside);
  }
}

class UnixEntryExtractTest : public ExtractTest {
 protected:
  int RunFresh(char command, int32_t mode = kOverwriteAsk) {
    ResetErrorState();
    return Run(command, mode);
  }
  static EntrySpec UnixFile(const std::string& name, const std::string& content, uint32_t mode) {
    EntrySpec e = File(name, content);
    e.creatorOs = kCreatorUnix;
    e.attributes = 0x8000 | mode;
    return e;
  }
  static EntrySpec UnixFolder(const std::string& name, uint32_t mode) {
    EntrySpec e = Folder(name);
    e.creatorOs = kCreatorUnix;
    e.attributes = 0x4000 | mode;
    return e;
  }
  static EntrySpec UnixLink(const std::string& name, const std::string& target) {
    EntrySpec e = File(name, target);
    e.creatorOs = kCreatorUnix;
    e.attributes = 0xA1FF;
    return e;
  }
  static uint32_t ModeOf(const char* path) {
    struct stat st;
    return ::lstat(path, &st) == 0 ? (st.st_mode & 07777) : 0xFFFFFFFFu;
  }
};

TEST_F(UnixEntryExtractTest, ModesAsStoredWithinTheUmask) {
  SaveEntries({UnixFolder("d", 0750), UnixFile("d\\run.sh", "#!/bin/sh\n", 0755),
               UnixFile("d\\secret", "s", 0600), UnixFile("d\\suid", "u", 04755),
               File("d\\windows.txt", "w")});
  for (mode_t mask : {mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    mode_t old = ::umask(mask);
    EXPECT_EQ(RunFresh('X', kOverwriteAll), 0);
    ::umask(old);
    EXPECT_EQ(ModeOf("d"), 0750u & ~mask);
    EXPECT_EQ(ModeOf("d/run.sh"), 0755u & ~mask);
    EXPECT_EQ(ModeOf("d/secret"), 0600u);
    EXPECT_EQ(ModeOf("d/suid"), 0755u & ~mask);  // never set-user-id
    EXPECT_EQ(ModeOf("d/windows.txt"), 0666u & ~mask);
    fs::permissions("d", fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all("d");
  }
}

TEST_F(UnixEntryExtractTest, LinksInsideAreMadeLastOthersSkippedWithAWarning) {
  // The link "lib/cur" comes before the file written under the same name's
  // folder: made last, it can never redirect that write.
  SaveEntries({UnixFolder("lib", 0755), UnixLink("lib\\libfoo.so", "libfoo.so.1"),
               UnixFile("lib\\libfoo.so.1", "library", 0644), UnixLink("pw", "/etc/passwd"),
               UnixLink("up", "../outside"), UnixLink("docs", "lib")});
  EXPECT_EQ(RunFresh('X'), 1);
  std::string target;
  EXPECT_EQ(fs::read_symlink("lib/libfoo.so").string(), "libfoo.so.1");
  EXPECT_EQ(fs::read_symlink("docs").string(), "lib");
  EXPECT_FALSE(fs::exists(fs::symlink_status("pw")));
  EXPECT_FALSE(fs::exists(fs::symlink_status("up")));
  bool pwLine = false, upLine = false;
  for (const auto& l : ui.lines) {
    pwLine |= l.bold && l.text ==
                            "Skipping the link pw: its target /etc/passwd lies outside the "
                            "destination";
    upLine |= l.bold && l.text ==
                            "Skipping the link up: its target ../outside lies outside the "
                            "destination";
  }
  EXPECT_TRUE(pwLine);
  EXPECT_TRUE(upLine);
  // Testing checks the data only: nothing is written, nothing skipped.
  EXPECT_EQ(RunFresh('T'), 0);
}

}  // namespace
}  // namespace zeq::test
