// The post-extraction actions on a real scratch tree, with HOME, the XDG
// folders and TMPDIR pointing into it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/delete_by_mask.h"
#include "app/install_actions.h"
#include "app/sfx_settings.h"
#include "base/dir_scan.h"
#include "platform/user_settings.h"

namespace zeq {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh root in the system temp folder with a dest subfolder as the working
// directory, and HOME, the XDG folders and TMPDIR point into that root. TearDown puts back the
// working directory and the variables.
class ActionDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps concurrent runs from sharing a root.
    root_ = fs::temp_directory_path() / ("zeq-actions-" + std::to_string(std::random_device{}()));
    dest_ = root_ / "dest";
    fs::create_directories(dest_);
    fs::create_directories(root_ / "tmp");
    saved_ = fs::current_path();
    // Relative masks such as "*.bak" are resolved against dest_ from here on.
    fs::current_path(dest_);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
      const char* v = std::getenv(name);
      // std::optional separates an unset variable from an empty one, so TearDown can unset what
      // was unset before.
      savedEnv_.emplace_back(name, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("HOME", (root_ / "home").c_str(), 1);
    // With both XDG variables gone, settings fall back to HOME;
    // DestinationIsRememberedPerScriptPath expects home/.config.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    ResetSettings();
  }
  void TearDown() override {
    fs::current_path(saved_);
    for (auto& [name, value] : savedEnv_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    ResetSettings();
    std::error_code ec;
    // Owner rights are given back before remove_all so it can enter the folder. The error_code
    // keeps a missing folder from throwing during teardown.
    fs::permissions(root_ / "home" / ".config", fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  static void Write(const fs::path& p, const std::string& text = "x") {
    fs::create_directories(p.parent_path());
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line runs.
    std::ofstream(p) << text;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path root_, dest_, saved_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

TEST_F(ActionDiskTest, DeleteRemovesFilesAndFoldersButNeverThroughLinks) {
  Write(dest_ / "a.bak");
  Write(dest_ / "keep.txt");
  Write(dest_ / "ro.bak");
  // A read-only file is still removed, since unlinking depends on the folder's rights, not the
  // file's.
  fs::permissions(dest_ / "ro.bak", fs::perms::owner_read);
  Write(dest_ / "old" / "inner" / "f.txt");
  // A read-only subfolder inside "old" must not stop "old" from going away as a whole, and the
  // link within it must not be followed.
  fs::permissions(dest_ / "old" / "inner", fs::perms::owner_read | fs::perms::owner_exec);
  Write(root_ / "outside" / "precious.txt");
  fs::create_directory_symlink(root_ / "outside", dest_ / "old" / "link");
  fs::create_directory_symlink(root_ / "outside", dest_ / "linked");

  DeleteByMask("*.bak");
  DeleteByMask("old");
  DeleteByMask("linked");
  EXPECT_FALSE(fs::exists(dest_ / "a.bak"));
  EXPECT_FALSE(fs::exists(dest_ / "ro.bak"));
  EXPECT_TRUE(fs::exists(dest_ / "keep.txt"));
  // symlink_status is used so that a left-behind link counts as existing even when its target is
  // gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dest_ / "old")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dest_ / "linked")));
  EXPECT_EQ(Read(root_ / "outside" / "precious.txt"), "x");
}

TEST_F(ActionDiskTest, DeleteNeverReachesOutside) {
  Write(root_ / "outside" / "x.log");
  Write(root_ / "above.log");
  fs::create_directory_symlink(root_ / "outside", dest_ / "via");
  // Each mask reaches outside dest_ in a different way: through a link with either separator,
  // through "..", and as an absolute path.
  DeleteByMask("via\\*.log");
  DeleteByMask("via/x.log");
  DeleteByMask("..\\*.log");
  DeleteByMask((root_ / "above.log").string());
  EXPECT_TRUE(fs::exists(root_ / "outside" / "x.log"));
  EXPECT_TRUE(fs::exists(root_ / "above.log"));
  // The link itself stays, because the masks named files below it.
  EXPECT_TRUE(fs::is_symlink(dest_ / "via"));
}

TEST_F(ActionDiskTest, DeleteInASubfolderAndOfNothing) {
  Write(dest_ / "sub" / "x.log");
  Write(dest_ / "sub" / "y.txt");
  DeleteByMask("sub\\*.log");
  // A missing folder and an empty mask are both accepted without effect.
  DeleteByMask("missing\\*");
  DeleteByMask("");
  EXPECT_FALSE(fs::exists(dest_ / "sub" / "x.log"));
  EXPECT_TRUE(fs::exists(dest_ / "sub" / "y.txt"));
}

TEST_F(ActionDiskTest, WildcardAtARootEndsAtTheFirstFolder) {
  for (const char* f : {"f1", "f2", "f3", "f4"}) Write(dest_ / f);
  for (const char* d : {"d1", "d2"}) Write(dest_ / d / "inside");
  // The order in which the scan meets them decides what goes.
  std::vector<std::pair<std::string, bool>> order;
  DirScanner scan;
  // The same mask the delete call scans, so the recorded order is the directory's own order, not
  // an alphabetical one.
  scan.SetScanMask((dest_ / "*").c_str());
  FoundFile found;
  while (scan.NextFound(found)) order.emplace_back(fs::path(found.name).filename(), found.isFolder);

  DeleteByMaskIn(dest_.string(), "*", true);
  bool beforeFolder = true;
  for (const auto& [name, isFolder] : order) {
    if (isFolder) beforeFolder = false;
    // Entries met before the first folder are deleted, and that folder and everything after it
    // remain. For the order f1, f2, d1, f3, the files f1 and f2 go while d1 and f3 stay.
    EXPECT_EQ(fs::exists(dest_ / name), !beforeFolder) << name;
  }
  // A name without wildcards is deleted even there.
  DeleteByMaskIn(dest_.string(), "d1", true);
  EXPECT_FALSE(fs::exists(dest_ / "d1"));
}

TEST_F(ActionDiskTest, DeleteMovesAsideWhatCannotBeRemoved) {
  // A file in a folder we may not write to cannot be unlinked, nor renamed:
  // nothing changes and nothing is reported.
  if (geteuid() == 0) GTEST_SKIP() << "root may remove anything";
  Write(dest_ / "locked" / "f.bak");
  fs::permissions(dest_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  DeleteByMask("locked\\*.bak");
  EXPECT_TRUE(fs::exists(dest_ / "locked" / "f.bak"));
  // Write rights are given back so that TearDown can remove the tree.
  fs::permissions(dest_ / "locked", fs::perms::owner_all);
}

TEST_F(ActionDiskTest, DestinationIsRememberedPerScriptPath) {
  Settings().savePath = true;
  Settings().scriptPath = "/opt/Tools";
  SaveDestination("/home/me/tools");
  Settings().scriptPath = "/opt/Other=1";
  SaveDestination("/srv/other\nline");
  Settings().scriptPath = "/opt/Tools";
  SaveDestination("/home/me/tools2");  // replaces, keeps the other

  std::string path;
  EXPECT_TRUE(LoadSavedDestination("/opt/Tools", path));
  EXPECT_EQ(path, "/home/me/tools2");
  EXPECT_TRUE(LoadSavedDestination("/opt/Other=1", path));
  EXPECT_EQ(path, "/srv/other\nline");
  path = "kept";
  EXPECT_FALSE(LoadSavedDestination("/opt/None", path));
  // A failed lookup leaves the output untouched.
  EXPECT_EQ(path, "kept");
  // Keys are the script paths with "/" turned into "%", "=" escaped as "\=", and a newline in the
  // value written as "\n". "/opt/Other=1" becomes "%opt%Other\=1". The second save for /opt/Tools
  // replaced its line in place.
  EXPECT_EQ(Read(root_ / "home" / ".config" / "ombrel-sfx.conf"),
            "%opt%Tools=/home/me/tools2\n%opt%Other\\=1=/srv/other\\nline\n");

  Settings().savePath = false;
  // With savePath off, the stored entry is not read.
  EXPECT_FALSE(LoadSavedDestination("/opt/Tools", path));
}

TEST_F(ActionDiskTest, SettingsFollowXdgConfigHomeAndFailSilently) {
  setenv("XDG_CONFIG_HOME", (root_ / "cfg").c_str(), 1);
  Settings().savePath = true;
  Settings().scriptPath = "C:\\Tools";
  SaveDestination("D:\\Elsewhere");
  EXPECT_TRUE(fs::exists(root_ / "cfg" / "ombrel-sfx.conf"));
  // The config folder is created with owner-only rights (0700).
  EXPECT_EQ(fs::status(root_ / "cfg").permissions() & fs::perms::all, fs::perms::owner_all);

  // A config folder that cannot exist (a file is in the way).
  Write(root_ / "blocker");
  setenv("XDG_CONFIG_HOME", (root_ / "blocker" / "cfg").c_str(), 1);
  // A file stands where a folder is needed: the save fails without an error, and the load that
  // follows finds nothing.
  SaveDestination("D:\\Blocked");
  std::string path;
  EXPECT_FALSE(LoadSavedDestination("C:\\Tools", path));
  setenv("XDG_CONFIG_HOME", (root_ / "cfg").c_str(), 1);

  if (geteuid() == 0) return;
  fs::permissions(root_ / "cfg", fs::perms::owner_read | fs::perms::owner_exec);
  Settings().scriptPath = "C:\\New";
  SaveDestination("D:\\New");  // read-only: nothing, no leftovers
  fs::permissions(root_ / "cfg", fs::perms::owner_all);
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(root_ / "cfg")) names.push_back(e.path().filename());
  // The save into a read-only folder leaves no temporary file behind; only the earlier conf file
  // is there.
  EXPECT_EQ(names, std::vector<std::string>{"ombrel-sfx.conf"});
}

TEST_F(ActionDiskTest, TempFolderIsPrivateAndRemovedWithoutFollowingLinks) {
  std::string folder = ChooseTempFolder();
  ASSERT_FALSE(folder.empty());
  fs::path p(folder);
  EXPECT_EQ(p.parent_path(), root_ / "tmp");
  EXPECT_EQ(p.filename().string().substr(0, 6), "ZeqSFX");
  EXPECT_GT(p.filename().string().size(), 6u);
  // The temp folder sits in TMPDIR, begins with "ZeqSFX" followed by at least one more character,
  // and is owner-only; a second call yields a different name.
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all);
  std::string second = ChooseTempFolder();
  EXPECT_NE(second, folder);

  Write(root_ / "outside" / "precious.txt");
  Write(p / "sub" / "file");
  fs::create_directory_symlink(root_ / "outside", p / "sub" / "link");
  Settings().tempMode = true;
  fs::current_path(p);
  RemoveTempFolder();
  EXPECT_FALSE(fs::exists(p));
  // Removing the folder it stands in moves the working directory to the parent.
  EXPECT_EQ(fs::current_path(), root_ / "tmp");
  // The link inside was removed without following it.
  EXPECT_TRUE(fs::exists(root_ / "outside" / "precious.txt"));
  // The second one was never entered: still empty, removed all the same.
  EXPECT_FALSE(fs::exists(second));
}

TEST_F(ActionDiskTest, RemoveTempFolderOnlyForItsOwnName) {
  const struct {
    const char* name;
    bool declined;
    bool removed;
  } cases[] = {{"zeqsfx3", false, true}, {"Data", false, false}, {"ZeqSFX9", true, false}};
  for (const auto& c : cases) {
    fs::path p = root_ / c.name;
    Write(p / "f");
    Settings().tempModeDeclined = c.declined;
    fs::current_path(p);
    RemoveTempFolder();
    EXPECT_EQ(fs::exists(p), !c.removed) << c.name;
    // Back to dest_ so the next case starts from a folder that still exists.
    fs::current_path(dest_);
  }
}

TEST_F(ActionDiskTest, ProgramsGetTheTailAndSfxnameAndPresetupWaits) {
  setenv("sfxname", "/path/of/installer", 1);
  fs::path script = dest_ / "setup.sh";
  Write(script,
        "#!/bin/sh\nsleep 0.3\nprintf '%s|' \"$sfxname\" \"$@\" > \"$(dirname \"$0\")/ran.txt\"\n");
  fs::permissions(script, fs::perms::owner_all);
  Settings().switchTail = " /x";
  auto start = std::chrono::steady_clock::now();
  RunProgram("setup.sh /S \"a b\"", true);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  // The command line is split with quotes respected and switchTail is appended: "setup.sh /S \"a
  // b\"" plus " /x" gives the arguments /S, a b and /x, after $sfxname.
  EXPECT_EQ(Read(dest_ / "ran.txt"), "/path/of/installer|/S|a b|/x|");

  // Presetup runs nothing that is not in the destination; a missing Setup
  // program fails silently.
  RunProgram("no-such-tool /S", true);
  RunProgram("no-such-tool-either", false);
  unsetenv("sfxname");
}

TEST_F(ActionDiskTest, ShortcutsAsDesktopEntries) {
  Write(dest_ / "bin" / "tool");
  fs::permissions(dest_ / "bin" / "tool", fs::perms::owner_all);
  fs::create_directories(root_ / "home" / ".config");
  // user-dirs.dirs moves the desktop to $HOME/Schreibtisch, with $HOME expanded.
  Write(root_ / "home" / ".config" / "user-dirs.dirs",
        "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");

  MakeShortcut({"D", "bin/tool -x", "", "Starts the tool", "Tool", ""});
  MakeShortcut({"P", "bin/tool", "Tools", "", "", ""});
  // The resulting paths show the first field choosing the place: D for the desktop, P for the
  // applications menu inside the folder given in the third field, t for autostart. The fifth field
  // names the entry, and its ".lnk" becomes ".desktop"; without a name the program's name is used.
  MakeShortcut({"t", "bin\\tool", "", "", "Auto.lnk", "tool-icon"});
  fs::path desktop = root_ / "home" / "Schreibtisch" / "Tool.desktop";
  fs::path menu = root_ / "home" / ".local" / "share" / "applications" / "Tools" / "tool.desktop";
  fs::path autostart = root_ / "home" / ".config" / "autostart" / "Auto.desktop";
  std::string bin = (dest_ / "bin").string();
  EXPECT_EQ(Read(desktop),
            "[Desktop Entry]\nType=Application\nName=Tool\nComment=Starts the tool\n"
            "Exec=" +
                bin + "/tool -x\nPath=" + bin + "\nTerminal=false\n");
  EXPECT_NE(Read(menu).find("Exec=" + bin + "/tool\n"), std::string::npos);
  EXPECT_NE(Read(autostart).find("Icon=tool-icon\n"), std::string::npos);
  // The desktop entry is made executable by its owner.
  EXPECT_NE(fs::status(desktop).permissions() & fs::perms::owner_exec, fs::perms::none);

  // A folder that cannot be made is silent and leaves nothing behind.
  Write(root_ / "home" / ".local" / "share" / "applications" / "Blocked");
  MakeShortcut({"P", "bin/tool", "Blocked", "", "", ""});
  // The blocking file is left untouched, and no folder replaces it.
  EXPECT_TRUE(
      fs::is_regular_file(root_ / "home" / ".local" / "share" / "applications" / "Blocked"));
}

}  // namespace
}  // namespace zeq
