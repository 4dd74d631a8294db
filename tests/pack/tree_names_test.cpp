/*
 * Checks how archive entry names are stored: plain ASCII as it stands, other names flagged as
 * unicode in either plain UTF-8 or a packed form that follows a zero byte after the narrow name.
 * Decode rebuilds a name the way a reader does, choosing the form by the zero byte, and each test
 * compares its result with Wide's conversion of the same name. Auto must choose the shorter of the
 * two forms.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/charset.h"
#include "base/unicode_name.h"
#include "zeqpack/lib/archive/tree_names.h"

namespace zeq {
namespace {

// What a reader rebuilds from a name field.
std::u16string Decode(const std::string& field) {
  char16_t out[1024];
  // A zero byte splits the field into the narrow name before it and the packed data after it; a
  // field without one is UTF-8 throughout.
  size_t zero = field.find('\0');
  if (zero == std::string::npos) {
    DecodeUtf8(field.c_str(), out, 1023);
  } else {
    PackedNameState state;
    // c_str() stops at the zero byte, so only the narrow part is passed; the packed bytes start
    // one past that zero.
    DecodePackedName(state, field.c_str(),
                     reinterpret_cast<const uint8_t*>(field.data()) + zero + 1,
                     field.size() - zero - 1, out, 1024);
  }
  return out;
}

std::u16string Wide(const std::string& utf8) {
  char16_t out[1024];
  EXPECT_TRUE(AnsiToWide(utf8.c_str(), out, 1024));
  return out;
}

TEST(TreeNames, PlainAsciiIsStoredAsItIs) {
  NameField f = BuildNameField("dir\\file.txt", NameForm::Auto);
  EXPECT_FALSE(f.unicode);
  EXPECT_EQ(f.bytes, "dir\\file.txt");
}

TEST(TreeNames, EveryFormRebuildsTheName) {
  const char* names[] = {
      "\xC3\x9Cn\xC3\xAF"
      "c\xC3\xB8"
      "d\xC3\xA9 \xE2\x9C\x93 \xE6\x96\x87\xE5\xAD\x97.txt",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\\\xD0\xBC\xD0\xB8\xD1\x80.doc",
      "emoji \xF0\x9F\x98\x80 and more ascii after it",
      "caf\xC3\xA9",
  };
  for (const char* name : names) {
    for (NameForm form : {NameForm::Auto, NameForm::Utf8, NameForm::Packed}) {
      NameField f = BuildNameField(name, form);
      EXPECT_TRUE(f.unicode) << name;
      EXPECT_EQ(Decode(f.bytes), Wide(name)) << name << " form " << static_cast<int>(form);
      bool packed = f.bytes.find('\0') != std::string::npos;
      if (form == NameForm::Utf8) {
        EXPECT_FALSE(packed);
      }
      if (form == NameForm::Packed) {
        EXPECT_TRUE(packed);
      }
    }
  }
}

TEST(TreeNames, AutoChoosesTheSmallerForm) {
  // Mostly ASCII with one accent: the packed form copies runs of the narrow name.
  std::string longAscii = "a long file name with one accent \xC3\xA9 in the middle of it.txt";
  NameField a = BuildNameField(longAscii, NameForm::Auto);
  NameField u = BuildNameField(longAscii, NameForm::Utf8);
  NameField p = BuildNameField(longAscii, NameForm::Packed);
  // Auto must match the shorter form, both for a name that is mostly ASCII and for one with no
  // ASCII at all.
  EXPECT_EQ(a.bytes.size(), std::min(u.bytes.size(), p.bytes.size()));
  std::string cjk = "\xE6\x96\x87\xE5\xAD\x97\xE6\x96\x87\xE5\xAD\x97";
  EXPECT_EQ(BuildNameField(cjk, NameForm::Auto).bytes.size(),
            std::min(BuildNameField(cjk, NameForm::Utf8).bytes.size(),
                     BuildNameField(cjk, NameForm::Packed).bytes.size()));
}

TEST(TreeNames, PackedRunsLongerThanOneStep) {
  // 300 ASCII bytes are followed by one non-ASCII character: the packed form must copy the long
  // run in several steps and still stay within 20 bytes of the name's length.
  std::string name(300, 'x');
  name += "\xC3\xA9";
  NameField p = BuildNameField(name, NameForm::Packed);
  EXPECT_EQ(Decode(p.bytes), Wide(name));
  EXPECT_LT(p.bytes.size(), name.size() + 20);
}

}  // namespace
}  // namespace zeq
