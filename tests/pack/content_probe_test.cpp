// The content probe's verdicts on handmade headers and sample texts.
#include "zeqpack/lib/coding/content_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "pack/filtered_samples.h"
#include "pack/sample_data.h"

namespace zeq {
namespace {

// Builds a 64-byte ELF header with class byte 2 and data byte 1 at offsets 4 and 5. Only the low
// byte of the machine field at offset 18 is set. Random bytes follow, so the verdict rests on the
// header alone.
std::string Elf(uint8_t machine) {
  std::string s(64, '\0');
  s.replace(0, 4,
            "\x7F"
            "ELF");
  s[4] = 2;
  s[5] = 1;
  s[18] = static_cast<char>(machine);
  return s + test::RandomBytes(4000, 3);
}

// Builds an MZ stub whose offset field at 0x3C points to a PE signature at 0x80. The machine value
// is written little-endian at 0x84, so 0x8664 is stored as 0x64 then 0x86.
std::string Pe(uint16_t machine) {
  std::string s(0x100, '\0');
  s[0] = 'M';
  s[1] = 'Z';
  // 0x80 fits in the low byte, and the upper bytes of the offset stay zero.
  s[0x3C] = static_cast<char>(0x80);
  s.replace(0x80, 4, std::string("PE\0\0", 4));
  s[0x84] = static_cast<char>(machine & 0xFF);
  s[0x85] = static_cast<char>(machine >> 8);
  return s + test::RandomBytes(4000, 4);
}

// Each case pairs the expected kind with the expected filter and its one parameter. Bitmap widths,
// for example, decide between an RGB filter and a delta filter.
TEST(ContentProbeTest, ClassifiesByHeaderAndText) {
  struct Case {
    const char* what;
    std::string data;
    ContentKind kind;
    StandardFilterKind filter;
    uint32_t param;  // channels, or the row width for Rgb
  };
  const Case cases[] = {
      {"ELF x86-64", Elf(62), ContentKind::Executable, KindX86Call, 1},
      {"ELF i386", Elf(3), ContentKind::Executable, KindX86Call, 1},
      {"ELF ARM", Elf(40), ContentKind::Generic, KindNone, 0},
      {"PE x86", Pe(0x14C), ContentKind::Executable, KindX86Call, 1},
      {"PE x64", Pe(0x8664), ContentKind::Executable, KindX86Call, 1},
      {"PE ARM64", Pe(0xAA64), ContentKind::Generic, KindNone, 0},
      {"MZ without PE", "MZ" + std::string(0x3E, '\0') + test::RandomBytes(500, 5),
       ContentKind::Generic, KindNone, 0},
      // 100 pixels of 3 bytes: 300-byte rows, whole pixels.
      {"BMP 24-bit", test::Bitmap(100, 20, 24), ContentKind::Picture, KindRgb, 300},
      // 101 pixels: rows padded to 304 bytes break the pixel grid.
      {"BMP 24-bit padded", test::Bitmap(101, 20, 24), ContentKind::Picture, KindDelta, 3},
      {"BMP 32-bit", test::Bitmap(50, 20, 32), ContentKind::Picture, KindDelta, 4},
      {"BMP 8-bit", test::Bitmap(64, 20, 8), ContentKind::Generic, KindNone, 0},
      {"WAV 16-bit stereo", test::Wave(2, 16, 5000), ContentKind::Sound, KindAudio, 4},
      {"WAV 8-bit mono", test::Wave(1, 8, 5000), ContentKind::Sound, KindAudio, 1},
      {"text", test::TextLike(20000, 6), ContentKind::Text, KindNone, 0},
      {"UTF-8 text", test::Utf8Text(20000), ContentKind::Text, KindNone, 0},
      {"text with a NUL", test::TextLike(5000, 7) + '\0' + test::TextLike(50, 8),
       ContentKind::Generic, KindNone, 0},
      {"random", test::RandomBytes(20000, 9), ContentKind::Generic, KindNone, 0},
      {"empty", "", ContentKind::Generic, KindNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* d = reinterpret_cast<const uint8_t*>(c.data.data());
    ContentProbe p = ProbeContent(d, c.data.size());
    EXPECT_EQ(p.kind, c.kind) << ContentKindName(p.kind);
    // A filter must be reported exactly when the case expects one; KindNone stands for none.
    EXPECT_EQ(p.hasFilter, c.filter != KindNone);
    if (!p.hasFilter) continue;
    EXPECT_EQ(p.filter.kind, c.filter);
    // For Rgb the row width is compared, and for the other filters the channel count. For example,
    // the 24-bit bitmap of 100 pixels must give width 300, and 16-bit stereo sound must give 4
    // channels.
    EXPECT_EQ(c.filter == KindRgb ? p.filter.width : p.filter.channels, c.param);
  }
}

// TextShare returns a percentage, and a complete multi-byte sequence counts as text like a single
// ASCII byte.
TEST(ContentProbeTest, TextShareCountsWholeUtf8Sequences) {
  struct Case {
    std::string data;
    int share;
  };
  // In "ab\xC3x", the a, b and x count and the stray lead byte does not: 3 of 4 gives 75. A lead
  // byte cut off by the end of the buffer still counts, giving 100.
  const Case cases[] = {
      {"plain text\n", 100},   {"\xC3\xA9t\xC3\xA9", 100},  // é t é
      {"ab\xC3", 100},                                      // a sequence cut off by the end
      {"ab\xC3x", 75},                                      // a broken sequence
      {"\xC0\xAF", 0},                                      // overlong form
      {"\x01\x02\x03\x04", 0},
  };
  for (const Case& c : cases) {
    // The data is printed on failure to show which case went wrong.
    EXPECT_EQ(TextShare(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()), c.share)
        << c.data;
  }
}

}  // namespace
}  // namespace zeq
