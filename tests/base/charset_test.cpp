/*
 * Checks text conversions between the OEM code page and UTF-8, between UTF-16 and UTF-8, and
 * between UTF-16 and little-endian bytes. It also checks the plain-ASCII test and the lead-byte
 * walk under UTF-8, single-byte and double-byte tables. OEM to UTF-8 takes a buffer size because
 * the text can grow, while the reverse takes none, since each character becomes one byte.
 */
#include "base/charset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/lead_bytes.h"
#include "lead_table_guard.h"

namespace zeq {
namespace {

TEST(OemCodePage, EveryByteRoundTripsThroughAnsi) {
  // Every byte from 1 to 255 is tried; 0 would end the string. The trailing 'x' shows that later
  // text survives even when the first character grows.
  for (int c = 1; c < 256; ++c) {
    char text[16] = {static_cast<char>(c), 'x', 0};
    OemToAnsiInPlace(text, sizeof(text));
    AnsiToOemInPlace(text);
    EXPECT_EQ(static_cast<uint8_t>(text[0]), c) << c;
    EXPECT_STREQ(text + 1, "x");
  }
}

TEST(OemCodePage, KnownCharacters) {
  const struct {
    const char* oem;
    const char* ansi;
  } cases[] = {
      {"\x82t\x82", "\xC3\xA9t\xC3\xA9"},  // été
      {"\x9E", "\xE2\x82\xA7"},            // peseta sign
      {"\xE1", "\xC3\x9F"},                // sharp s
      {"\xFF", "\xC2\xA0"},                // no-break space
      {"\xDB", "\xE2\x96\x88"},            // full block
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    char text[32];
    std::strcpy(text, c.oem);
    OemToAnsiInPlace(text, sizeof(text));
    EXPECT_STREQ(text, c.ansi);
    // OemToAnsiShown is given the literal itself, so it converts without writing into its
    // argument.
    EXPECT_STREQ(OemToAnsiShown(c.oem), c.ansi);
    AnsiToOemInPlace(text);
    EXPECT_STREQ(text, c.oem);
  }
}

TEST(OemCodePage, InPlaceGrowthStopsAtTheBufferAndAtAWholeCharacter) {
  // Three OEM characters of three UTF-8 bytes each do not fit in 8 bytes.
  char text[8] = "\xDB\xDB\xDB";
  // Each block character needs three bytes. Two of them take 6 bytes and the terminator takes the
  // seventh, while a third would need 10, so it is dropped whole rather than cut.
  OemToAnsiInPlace(text, sizeof(text));
  EXPECT_STREQ(text, "\xE2\x96\x88\xE2\x96\x88");
}

TEST(OemCodePage, CharactersWithoutAnOemFormBecomeQuestionMarks) {
  char text[] =
      "a\xE2\x82\xAC"
      "b\xFF"
      "c";  // euro sign, then a stray byte
  // Each character with no OEM form collapses to one '?', so the three-byte euro sign shrinks to a
  // single byte.
  AnsiToOemInPlace(text);
  EXPECT_STREQ(text, "a?b?c");
}

TEST(OemCodePage, UpperOemChar) {
  const struct {
    uint8_t in, out;
  } cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'1', '1'},   {0x82, 0x90},  // é -> É
      {0x87, 0x80}, {0x84, 0x8E}, {0xA4, 0xA5}, {0x94, 0x99}, {0x81, 0x9A},
      {0xE1, 0xE1},  // ß has no single upper-case letter
  };
  for (const auto& c : cases) EXPECT_EQ(UpperOemChar(c.in), c.out) << int{c.in};
}

TEST(WideConversion, RoundTripsAndSizes) {
  const char16_t wide[] = u"a\u00e9\u20ac\U0001F600z";
  char narrow[32];
  // The emoji is a surrogate pair in UTF-16 and four bytes in UTF-8, so the narrow text is
  // 1+2+3+4+1 = 11 bytes plus the terminator.
  ASSERT_TRUE(WideToAnsi(wide, narrow, sizeof(narrow)));
  EXPECT_STREQ(narrow, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  char16_t back[32];
  ASSERT_TRUE(AnsiToWide(narrow, back, 32));
  EXPECT_EQ(std::u16string(back), std::u16string(wide));

  // WideToAnsi sizes are in bytes including the terminator, while AnsiToWide counts char16_t
  // units, so "abc" needs 4.
  const size_t needed = std::strlen(narrow) + 1;
  EXPECT_TRUE(WideToAnsi(wide, narrow, needed));
  EXPECT_FALSE(WideToAnsi(wide, narrow, needed - 1));
  EXPECT_FALSE(AnsiToWide("abc", back, 3));
  EXPECT_TRUE(AnsiToWide("abc", back, 4));
}

TEST(WideConversion, MalformedInputIsReplacedNotTruncated) {
  char16_t out[16];
  ASSERT_TRUE(
      AnsiToWide("a\xFF"
                 "b",
                 out, 16));
  EXPECT_EQ(std::u16string(out), u"a\uFFFDb");
  // Each byte of an unfinished sequence becomes its own replacement character, so two bytes give
  // two.
  ASSERT_TRUE(AnsiToWide("\xE2\x82", out, 16));  // ends inside a sequence
  EXPECT_EQ(std::u16string(out), u"\uFFFD\uFFFD");
  const char16_t lone[] = {u'x', 0xD800, u'y', 0};
  char narrow[16];
  ASSERT_TRUE(WideToAnsi(lone, narrow, sizeof(narrow)));
  EXPECT_STREQ(narrow, "x\xEF\xBF\xBDy");
}

TEST(LittleEndianBytes, ConvertBothWaysAndStopAtZero) {
  const char16_t wide[] = {0x0041, 0x20AC, 0, 0x1234};
  uint8_t bytes[8];
  std::memset(bytes, 0xEE, sizeof(bytes));
  // The count of 4 is only an upper bound: conversion stops after the zero unit, so the last two
  // bytes keep their 0xEE fill.
  WideToLeBytes(wide, bytes, 4);
  const uint8_t expected[8] = {0x41, 0x00, 0xAC, 0x20, 0x00, 0x00, 0xEE, 0xEE};
  EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);

  char16_t back[4] = {9, 9, 9, 9};
  LeBytesToWide(expected, back, 4);
  EXPECT_EQ(back[0], 0x0041);
  EXPECT_EQ(back[1], 0x20AC);
  EXPECT_EQ(back[2], 0);
  EXPECT_EQ(back[3], 9);  // nothing after the zero unit
}

TEST(PlainAscii, Ranges) {
  EXPECT_TRUE(IsPlainAscii(""));
  EXPECT_TRUE(IsPlainAscii("Readme 1.txt~"));
  // Control characters such as tab and 0x1F fail, while space and '~' pass.
  EXPECT_FALSE(IsPlainAscii("tab\there"));
  EXPECT_FALSE(IsPlainAscii("\xC3\xA9"));
  EXPECT_TRUE(IsPlainAscii(u""));
  EXPECT_TRUE(IsPlainAscii(u"abc"));
  EXPECT_FALSE(IsPlainAscii(u"\u00e9"));
  EXPECT_FALSE(IsPlainAscii(u"a\x1f"));
}

TEST(LeadBytes, Utf8CharactersAreWalkedWhole) {
  test::LeadTableGuard guard;
  test::LeadTableGuard::UseUtf8();
  const char s[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  const char* p = s;
  // Each step is the UTF-8 length of one character: 1 for 'a', then 2, 3 and 4 for the multibyte
  // ones, then 1 for 'z'.
  const int expected[] = {1, 2, 3, 4, 1};
  for (int step : expected) {
    const char* next = NextChar(p);
    EXPECT_EQ(next - p, step);
    p = next;
  }
  EXPECT_EQ(*p, 0);
  // A lead byte whose sequence is cut by the terminator or by an ASCII byte
  // ends there: nothing is swallowed.
  const char cut[] = "\xE2\x82";
  EXPECT_EQ(NextChar(cut), cut + 2);
  const char broken[] = "\xC3\\x";
  // The lead byte is followed by an ASCII '\', so NextChar advances only one byte and the
  // backslash is still found.
  EXPECT_EQ(NextChar(broken), broken + 1);
  EXPECT_EQ(FindCharDbcs(broken, '\\'), broken + 1);
}

TEST(LeadBytes, SingleByteCodePageAlwaysAdvancesByOne) {
  test::LeadTableGuard guard;
  test::LeadTableGuard::UseSingleByte();
  for (int c = 1; c < 256; ++c) {
    const char s[3] = {static_cast<char>(c), static_cast<char>(0x80), 0};
    EXPECT_EQ(NextChar(s), s + 1) << c;
  }
}

TEST(LeadBytes, DoubleByteTrailBytesAreNeverFound) {
  test::LeadTableGuard guard;
  test::LeadTableGuard::UseDoubleByte();
  // 0x95 0x5C is one character whose second byte is '\'.
  const char s[] =
      "\x95\x5C"
      "a\\b\x95\x5C";
  // The first 0x5C is the trail byte of 0x95 0x5C, so it is skipped and the '\' at offset 3 is
  // found. The final 0x5C is also a trail byte, so the last '\' is at offset 3 as well.
  EXPECT_EQ(FindCharDbcs(s, '\\'), s + 3);
  EXPECT_EQ(FindLastCharDbcs(s, '\\'), s + 3);
  EXPECT_EQ(FindCharDbcs(s, 'x'), nullptr);
  EXPECT_EQ(FindCharDbcs(s, 0), s + std::strlen(s));
  const char lone[] = "ab\x95";  // a lead byte right before the terminator
  // A lead byte just before the terminator advances only to the terminator, never past it.
  EXPECT_EQ(NextChar(lone + 2), lone + 3);
  EXPECT_EQ(FindCharDbcs(lone, '\\'), nullptr);
}

}  // namespace
}  // namespace zeq
