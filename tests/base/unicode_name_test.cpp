#include "base/unicode_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeq {
namespace {

std::u16string Utf8(const char* bytes, size_t outUnits = 64) {
  std::vector<char16_t> out(outUnits + 1, 0x7777);
  DecodeUtf8(bytes, out.data(), outUnits);
  EXPECT_EQ(out[outUnits], 0x7777) << "wrote past the output";
  return std::u16string(out.data());
}

TEST(DecodeUtf8, ValidInvalidAndTruncated) {
  const struct {
    const char* bytes;
    std::u16string wide;
  } cases[] = {
      {"\xC3\xA9", u"\u00e9"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\x80"
       "b",
       u"a"},                     // a continuation byte cannot start a character
      {"a\xE2\x82", u"a"},        // the input ends inside a sequence
      {"\xF4\x90\x80\x80", u""},  // above 0x10FFFF
      {"ab\xF8\x88\x80\x80\x80", u"ab"},
      {"x\xC3(", u"x"},             // a missing continuation byte
      {"\xC0\xAF", u"/"},           // overlong forms keep the value of their bits
      {"\xED\xA0\x80", u"\xD800"},  // so do encoded surrogates
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"plain", u"plain"},
      {"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(c.bytes), c.wide) << c.bytes;
}

TEST(DecodeUtf8, OutputRoom) {
  EXPECT_EQ(Utf8("abc", 1), u"");
  // The second character needs two units and only one is left.
  EXPECT_EQ(Utf8("a\xF0\x9F\x98\x80", 3), u"a");
  EXPECT_EQ(Utf8("a\xF0\x9F\x98\x80", 4), u"a\U0001F600");
  EXPECT_EQ(Utf8("abcdef", 4), u"abc");
}

std::u16string Packed(const char* narrow, std::vector<uint8_t> packed, size_t outUnits = 64) {
  PackedNameState state;
  std::vector<char16_t> out(outUnits + 1, 0x7777);
  DecodePackedName(state, narrow, packed.data(), packed.size(), out.data(), outUnits);
  EXPECT_EQ(out[outUnits], 0x7777) << "wrote past the output";
  return std::u16string(out.data());
}

TEST(DecodePackedName, Steps) {
  // H = 0x04; flags 01...: one byte in the alphabet of H.
  EXPECT_EQ(Packed("x", {0x04, 0x40, 0x10}), u"\u0410");
  // Flags 00 01 10 11: a plain byte, a byte with H, a whole unit, a copy.
  EXPECT_EQ(Packed("abcdefg", {0x04, 0x1B, 'A', 0x11, 0x34, 0x12, 0x01}), u"A\u0411\u1234def");
  // Step 3 with length 1 copies three characters of the narrow name, at the
  // same places.
  EXPECT_EQ(Packed("abcdef", {0x00, 0xC0, 0x01}), u"abc");
  // Step 3 with bit 7: narrow characters plus a correction, in H's alphabet.
  EXPECT_EQ(Packed("\x10\x11", {0x04, 0xC0, 0x80, 0x20}), u"\u0430\u0431");
  // A second flag byte after four steps.
  EXPECT_EQ(Packed("", {0x00, 0x00, 'a', 'b', 'c', 'd', 0x40, 'e'}), u"abcde");
}

TEST(DecodePackedName, OutputNeverOverflows) {
  // A copy of 0x7F + 2 characters into 8 units: 7 units and the terminator.
  EXPECT_EQ(Packed("abcdefghijklmnop", {0x00, 0xC0, 0x7F}, 8), u"abcdefg");
  EXPECT_EQ(Packed("abc", {0x00, 0x00, 'x', 'y', 'z'}, 1), u"");
}

TEST(DecodePackedName, BytesPastTheEndReadAsZero) {
  // A whole-unit step whose second byte is missing, and a copy past the end
  // of the narrow name: nothing beyond either is read (checked under ASan).
  std::vector<uint8_t> packed = {0x00, 0x80, 0x41};
  EXPECT_EQ(Packed("n", packed), u"A");
  EXPECT_EQ(Packed("ab", {0x00, 0xC0, 0x03}), u"ab");  // stops at the zero read past "ab"
  EXPECT_EQ(Packed("ab", {0x00, 0xC0}), u"ab");        // a missing length byte reads as 0
  EXPECT_EQ(Packed("ab", {}), u"");
  EXPECT_EQ(Packed("ab", {0x04}), u"");
}

}  // namespace
}  // namespace zeq
