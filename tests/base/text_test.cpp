/*
 * Checks the byte-string helpers (exact and case-insensitive comparison, copying, searching,
 * overlapping moves), decimal parsing, their char16_t counterparts and the memory wrappers.
 * Comparisons are expected to return -1 or 0, and the case-insensitive forms fold UTF-8 Latin and
 * Cyrillic letters as well as ASCII.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/memory.h"

namespace zeq {
namespace {

TEST(Text, Comparisons) {
  EXPECT_EQ(CompareExact("abc", "abc"), 0);
  EXPECT_EQ(CompareExact("abc", "abC"), -1);
  EXPECT_EQ(CompareExact("ab", "abc"), -1);
  EXPECT_EQ(CompareExactN("abcX", "abcY", 3), 0);
  EXPECT_EQ(CompareExactN("ab", "ab", 10), 0);  // equal at a common terminator
  EXPECT_EQ(CompareExactN("ab", "abc", 10), -1);
  EXPECT_EQ(CompareBytes("a\0b", "a\0b", 3), 0);
  EXPECT_EQ(CompareBytes("a\0b", "a\0c", 3), -1);

  EXPECT_EQ(CompareNoCase("ReadMe.TXT", "readme.txt"), 0);
  EXPECT_EQ(CompareNoCase("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"), 0);  // été / ÉTÉ
  EXPECT_EQ(CompareNoCase("\xD0\xB4", "\xD0\x94"), 0);                    // Cyrillic д / Д
  EXPECT_EQ(CompareNoCase("abc", "abd"), -1);
  EXPECT_EQ(CompareNoCase("abc", "ab"), -1);
  EXPECT_EQ(CompareNoCase("", ""), 0);
  // Only the first 6 characters take part, so a temporary name matches its prefix whatever the
  // case.
  EXPECT_EQ(CompareNoCaseN("__ZEQ_1.tmp", "__zeq_", 6), 0);
  EXPECT_EQ(CompareNoCaseN("DOCS\\x", "docs", 4), 0);
  // A string shorter than n takes part whole; nothing past it is read.
  EXPECT_EQ(CompareNoCaseN("do", "docs", 4), -1);
  EXPECT_EQ(CompareNoCaseN("do", "DO", 4), 0);
}

TEST(Text, CopiesAndSearches) {
  char buf[16];
  char* end = CopyText(buf, "abc");
  EXPECT_EQ(end, buf + 3);
  EXPECT_EQ(*end, 0);
  AppendText(buf, "def");
  EXPECT_STREQ(buf, "abcdef");

  char bounded[8] = "zzzzzzz";
  CopyTextN(bounded, "ab", 5);  // stops after the terminator, no padding
  // The length-taking constructor lets the comparison see past the embedded terminator.
  EXPECT_EQ(std::string(bounded, 7), std::string("ab\0zzzz", 7));
  CopyTextN(bounded, "123456", 3);  // not terminated when cut
  EXPECT_EQ(std::string(bounded, 7), std::string("123zzzz", 7));

  const char* s = "a.b.c";
  EXPECT_EQ(FindByte(s, '.'), s + 1);
  EXPECT_EQ(FindLastByte(s, '.'), s + 3);
  EXPECT_EQ(FindByte(s, 'x'), nullptr);
  EXPECT_EQ(FindByteOfSet(s, "cb"), s + 2);
  EXPECT_EQ(TextLength(s), 5u);

  char over[] = "0123456789";
  // Moving right by two: the five bytes 01234 land at index 2, giving 0101234789; moving back left
  // copies 01234 from index 2 over the start, giving 0123434789.
  MoveBytes(over + 2, over, 5);
  EXPECT_STREQ(over, "0101234789");
  MoveBytes(over, over + 2, 5);
  EXPECT_STREQ(over, "0123434789");
}

TEST(Text, Decimal) {
  EXPECT_TRUE(IsDecimalDigit('0'));
  EXPECT_TRUE(IsDecimalDigit('9'));
  EXPECT_FALSE(IsDecimalDigit('a'));
  // A byte above the ASCII range is no digit.
  EXPECT_FALSE(IsDecimalDigit(0xB2));
  // Parsing stops at the first non-digit; a sign is not accepted, so -5 gives 0, as does the empty
  // string.
  EXPECT_EQ(ParseDecimal("123abc"), 123u);
  EXPECT_EQ(ParseDecimal("-5"), 0u);
  EXPECT_EQ(ParseDecimal(""), 0u);
  // The wide form stops at the semicolon as well.
  EXPECT_EQ(ParseDecimal(u"4096;"), 4096u);
}

TEST(Text, WideForms) {
  char16_t buf[16];
  char16_t* end = CopyWide(buf, u"ab");
  EXPECT_EQ(end, buf + 2);
  AppendWide(buf, u"c;d;e");
  EXPECT_EQ(std::u16string(buf), u"abc;d;e");
  EXPECT_EQ(WideLength(buf), 7u);
  EXPECT_EQ(FindWide(buf, u';'), buf + 3);
  EXPECT_EQ(FindLastWide(buf, u';'), buf + 5);
  EXPECT_EQ(FindWide(buf, u'x'), nullptr);
  EXPECT_EQ(FindWideOfSet(buf, u"ed"), buf + 4);
  char16_t bounded[4] = {u'z', u'z', u'z', u'z'};
  // Exactly three units are copied with no terminator, so the fourth keeps its z.
  CopyWideN(bounded, u"abcdef", 3);
  EXPECT_EQ(bounded[2], u'c');
  EXPECT_EQ(bounded[3], u'z');
  // A null pointer becomes an empty string, while a real one comes back unchanged.
  EXPECT_EQ(std::u16string(EmptyIfAbsent(nullptr)), u"");
  EXPECT_EQ(EmptyIfAbsent(buf), buf);
}

TEST(Memory, AllocReallocFree) {
  // A zero-byte request still returns its own block; MemFree accepts null, reallocating null acts
  // as an allocation, and growing keeps the contents.
  void* p = MemAlloc(0);  // a block of its own, not a failure
  ASSERT_NE(p, nullptr);
  MemFree(p);
  MemFree(nullptr);
  char* q = static_cast<char*>(MemRealloc(nullptr, 4));
  ASSERT_NE(q, nullptr);
  CopyText(q, "abc");
  q = static_cast<char*>(MemRealloc(q, 1000));
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q, "abc");
  MemFree(q);
}

}  // namespace
}  // namespace zeq
