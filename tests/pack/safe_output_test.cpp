// The output that appears only when complete: the target keeps its old
// bytes until Commit, and nothing of an unfinished output stays behind.
#include <sys/stat.h>

#include <filesystem>

#include "pack/builder_fixture.h"
#include "zeqpack/lib/archive/safe_output.h"

namespace zeq {
namespace {

namespace fs = std::filesystem;

class SafeOutputTest : public test::BuilderTest {
 protected:
  size_t EntriesIn(const fs::path& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
  }
};

TEST_F(SafeOutputTest, TargetChangesOnlyAtCommit) {
  fs::path target = root_ / "dir" / "out.zeq";
  Write(target, "old");
  SafeOutput out;
  ASSERT_TRUE(out.Create(target.string())) << out.LastError();
  // The temporary file sits in the target's own folder, so Commit can put it in place by renaming
  // within one folder.
  EXPECT_EQ(fs::path(out.TempPath()).parent_path(), target.parent_path());
  ASSERT_EQ(std::fputs("new", out.File()), 1);
  // The stdio buffer is flushed so that the bytes can be read back by name before Commit.
  std::fflush(out.File());
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Read(out.TempPath()), "new");
  ASSERT_TRUE(out.Commit()) << out.LastError();
  EXPECT_EQ(Read(target), "new");
  // Only the target is left in its folder: no temporary file stays beside it after Commit.
  EXPECT_EQ(EntriesIn(target.parent_path()), 1u);
}

TEST_F(SafeOutputTest, UnfinishedOutputLeavesNothing) {
  fs::path target = root_ / "out.zeq";
  {
    SafeOutput dropped;  // the destructor abandons
    ASSERT_TRUE(dropped.Create(target.string()));
    std::fputs("partial", dropped.File());
  }
  SafeOutput abandoned;
  ASSERT_TRUE(abandoned.Create(target.string()));
  abandoned.Abandon();
  // Neither the destroyed output nor the abandoned one created the target.
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(EntriesIn(root_), 1u);  // src
}

TEST_F(SafeOutputTest, FailedRenameRemovesTheTemporaryFile) {
  fs::path target = root_ / "busy";
  Write(target / "inside", "x");  // a folder that is not empty cannot be replaced
  SafeOutput out;
  ASSERT_TRUE(out.Create(target.string()));
  std::string temp = out.TempPath();
  // The target is a folder with content, so Commit fails; the error must name the target, the
  // temporary file must be gone, and the folder's content must stay as it was.
  EXPECT_FALSE(out.Commit());
  EXPECT_NE(out.LastError().find(target.string()), std::string::npos) << out.LastError();
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(Read(target / "inside"), "x");
}

TEST_F(SafeOutputTest, MissingFolderIsNamedWithTheReason) {
  SafeOutput out;
  fs::path folder = root_ / "no-such-folder";
  // Create fails when the target's folder does not exist; LastError names the folder, not the
  // file, followed by the system's reason.
  EXPECT_FALSE(out.Create((folder / "out.zeq").string()));
  EXPECT_EQ(out.LastError(),
            "cannot create a file in " + folder.string() + ": No such file or directory");
}

TEST_F(SafeOutputTest, InstallerIsMadeExecutable) {
  fs::path target = root_ / "setup";
  SafeOutput out;
  ASSERT_TRUE(out.Create(target.string()));
  // Commit(true) gives the committed file the owner's execute bit, checked here through stat.
  ASSERT_TRUE(out.Commit(true));
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);
}

}  // namespace
}  // namespace zeq
