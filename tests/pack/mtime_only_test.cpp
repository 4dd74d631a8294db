// -tn (modification time only): the DOS time keeps even seconds, so an odd
// second goes into an extended-time record with the extra-second bit and no
// fraction bytes: mask 0xC000 (group 8|4 for mtime), stored 00 C0 right
// after the name. An even second needs no record at all.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "pack/builder_fixture.h"

namespace zeq {
namespace {

namespace fs = std::filesystem;
using test::BuilderTest;

constexpr uint16_t kHasExtTime = 0x1000;
constexpr size_t kFixedFileHeader = 32;  // common part and fields before the name

TEST_F(BuilderTest, ModificationTimeOnlyKeepsOddSeconds) {
  struct Case {
    const char* name;
    time_t seconds;  // 2021-03-04 05:06:07 or :06 UTC, with a fraction
    bool record;
  } cases[] = {{"odd.txt", 1614834367, true}, {"even.txt", 1614834366, false}};
  for (const Case& c : cases) {
    fs::path file = root_ / "src" / c.name;
    Write(file, "t");
    struct timespec times[2] = {{c.seconds, 500000000}, {c.seconds, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    BuildOptions options;
    options.storeExtTime = false;
    std::string archive = Read(Build({file.string()}, options));
    size_t at = archive.find(c.name);
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(at, kFixedFileHeader);
    size_t header = at - kFixedFileHeader;
    uint16_t flags =
        static_cast<uint8_t>(archive[header + 3]) | static_cast<uint8_t>(archive[header + 4]) << 8;
    uint16_t headerSize =
        static_cast<uint8_t>(archive[header + 5]) | static_cast<uint8_t>(archive[header + 6]) << 8;
    size_t nameEnd = at + std::strlen(c.name);
    if (c.record) {
      EXPECT_NE(flags & kHasExtTime, 0) << c.name;
      ASSERT_EQ(header + headerSize, nameEnd + 2) << c.name;
      EXPECT_EQ(archive.substr(nameEnd, 2), std::string("\x00\xC0", 2)) << c.name;
    } else {
      EXPECT_EQ(flags & kHasExtTime, 0) << c.name;
      EXPECT_EQ(header + headerSize, nameEnd) << c.name;
    }
    fs::path out = root_ / ("out-" + std::string(c.name));
    ASSERT_EQ(Extract((root_ / "out.zeq").string(), out), 0);
    struct stat st {};
    ASSERT_EQ(stat((out / c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, c.seconds) << c.name;
  }
}

}  // namespace
}  // namespace zeq
