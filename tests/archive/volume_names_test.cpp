#include "archive/volume_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zeq {
namespace {

std::string Next(const char* name, bool oldStyle) {
  char buffer[1024];
  std::strcpy(buffer, name);
  MakeNextVolumeName(buffer, oldStyle);
  return buffer;
}

TEST(VolumeNames, OldStyleCountsInTheExtension) {
  const struct {
    const char* from;
    const char* to;
  } cases[] = {
      {"a.z00", "a.z01"},
      {"a.z09", "a.z10"},          // carry into the second digit
      {"a.a99", "a.b00"},          // the first character is simply incremented
      {"a.999", "a.A00"},          // a digit next to the dot becomes 'A'
      {"setup.exe", "setup.z00"},  // ".exe" is ".zeq" first, then numbered
      {"setup.EXE", "setup.z00"},
      {"setup.sfx", "setup.z00"},
      {"a.zeq", "a.z00"},
      {"a.", "a.z00"},
      {"noext", "noext.z00"},
      {"dir.d/noext", "dir.d/noext.z00"},  // a dot in a folder is no extension
      {"a.r5", "a.r00"},                   // one digit only: numbering starts
      {"a.x", "a.x00"},
      {"c:\\set\\a.z18", "c:\\set\\a.z19"},
  };
  for (const auto& c : cases) EXPECT_EQ(Next(c.from, true), c.to) << c.from;
}

TEST(VolumeNames, NewStyleCountsBeforeTheExtension) {
  const struct {
    const char* from;
    const char* to;
  } cases[] = {
      {"a.part1.zeq", "a.part2.zeq"},
      {"a.part09.zeq", "a.part10.zeq"},
      {"a.part99.zeq", "a.part100.zeq"},  // a '1' is inserted before the run
      {"a.part9.zeq", "a.part10.zeq"},
      {"a.part1.exe", "a.part2.zeq"},  // the module's name leads to ".zeq"
      {"a.part1.", "a.part2.zeq"},
      {"abc.zeq", "bbc.zeq"},  // no digit: the first character goes up
      {"abc", "bbc.zeq"},
      {"9.zeq", "10.zeq"},  // the carry leaves the name
      {"vol1x2.zeq", "vol1x3.zeq"},
      {"x.p1a2", "x.p2a2"},            // the earlier number in the same dotted part
      {"d.1/ab3c4", "d.1/ab3c5.zeq"},  // a dot only in the folder does not count
      {"/tmp/set 2/a.part3.zeq", "/tmp/set 2/a.part4.zeq"},
  };
  for (const auto& c : cases) EXPECT_EQ(Next(c.from, false), c.to) << c.from;
}

TEST(VolumeNames, FindVolumeNumberPoints) {
  const struct {
    const char* name;
    int position;
  } cases[] = {
      {"a.part1.zeq", 6}, {"a.part12.zeq", 7}, {"abc.zeq", 0}, {"x.p1a2", 3},
      {"vol1x2", 5},      {"12", 1},           {"a.r00", 4},
  };
  for (const auto& c : cases) {
    char buffer[64];
    std::strcpy(buffer, c.name);
    EXPECT_EQ(FindVolumeNumber(buffer) - buffer, c.position) << c.name;
  }
}

TEST(VolumeNames, NameThatWouldNotFitStaysAsItIs) {
  char small[12] = "a.part9.zeq";  // 11 characters and the terminator
  MakeNextVolumeName(small, false, sizeof small);
  EXPECT_STREQ(small, "a.part9.zeq");
  char tight[6] = "abcde";
  MakeNextVolumeName(tight, true, sizeof tight);
  EXPECT_STREQ(tight, "abcde");
}

}  // namespace
}  // namespace zeq
