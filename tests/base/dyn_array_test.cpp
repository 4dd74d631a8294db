/*
 * Checks DynArray's growth, count and copy rules. It also checks NameList, which stores narrow
 * names with optional UTF-16 twins and hands them out in order through NextName or NextNameCopy
 * until RewindNames or ClearNames. The overflow test keeps a RecordingFrontend alive so that the
 * program's exit can be caught as a ProcessEnded exception.
 */
#include "base/dyn_array.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "base/name_list.h"
#include "support/recording_frontend.h"

namespace zeq {
namespace {

TEST(DynArray, GrowthRule) {
  const struct {
    int32_t startCapacity;
    int32_t add;
    int32_t capacity;
  } cases[] = {
      {0, 1, 32},     // empty: 0 + 0 + 32
      {100, 1, 157},  // 100 + 25 + 32
      {0, 100, 100},  // the request is larger than the rule
      {32, 1, 72},    // 32 + 8 + 32
      {10, 5, 44},    // 10 + 2 + 32
  };
  // The constructor argument sets both the starting count and the capacity, as the count check
  // shows. Growth takes the larger of the requested count and capacity + capacity / 4 + 32, using
  // integer division, so 10 gives 10 + 2 + 32 = 44.
  for (const auto& c : cases) {
    DynArray<int32_t> a(c.startCapacity);
    a.AddCount(c.add);
    EXPECT_EQ(a.Count(), c.startCapacity + c.add);
    EXPECT_EQ(a.Capacity(), c.capacity) << c.startCapacity << " + " << c.add;
  }
}

TEST(DynArray, SetCountShrinksOnlyTheCountAndKeepsContent) {
  DynArray<uint8_t> a;
  for (int i = 0; i < 200; ++i) a.Append(static_cast<uint8_t>(i));
  int32_t capacity = a.Capacity();
  a.SetCount(10);
  EXPECT_EQ(a.Count(), 10);
  EXPECT_EQ(a.Capacity(), capacity);
  a.SetCount(150);  // within the capacity: the old elements are still there
  EXPECT_EQ(a[149], 149);
  // Going one past the capacity forces growth. Elements 150 to 199, which lay beyond the last
  // count, must still carry over.
  a.SetCount(capacity + 1);
  EXPECT_EQ(a.Count(), capacity + 1);
  EXPECT_GE(a.Capacity(), capacity + 1);
  EXPECT_EQ(a[199], 199);
}

TEST(DynArray, AppendCopyAndRelease) {
  DynArray<char16_t> a;
  EXPECT_EQ(a.Items(), nullptr);
  for (char16_t c = u'a'; c <= u'z'; ++c) a.Append(c);
  DynArray<char16_t> b;
  b.Append(u'!');
  // CopyFrom replaces b's earlier '!' instead of appending to it, and gives b its own storage.
  b.CopyFrom(a);
  ASSERT_EQ(b.Count(), 26);
  EXPECT_EQ(b[0], u'a');
  EXPECT_EQ(b[25], u'z');
  EXPECT_NE(b.Items(), a.Items());
  b.CopyFrom(b);  // copying onto itself keeps the content
  EXPECT_EQ(b[25], u'z');
  DynArray<char16_t> empty;
  b.CopyFrom(empty);
  EXPECT_EQ(b.Count(), 0);
  a.Release();
  EXPECT_EQ(a.Items(), nullptr);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.Capacity(), 0);
}

TEST(DynArray, GrowthBeyondTheSizeLimitEndsWithOutOfMemory) {
  test::RecordingFrontend ui;
  DynArray<uint64_t> a;
  a.AddCount(1);
  try {
    // 1 + INT32_MAX overflows the 32-bit count, so the array ends the process with the OutOfMemory
    // code instead of growing.
    a.AddCount(INT32_MAX);  // the count would overflow 32 bits
    FAIL() << "AddCount returned";
  } catch (const test::ProcessEnded& e) {
    EXPECT_EQ(e.status, static_cast<int>(ExitCode::OutOfMemory));
  }
}

TEST(NameList, NamesWithAndWithoutWideTwins) {
  NameList list;
  // The returned values rise by two per name whether or not a twin is given, and an empty wide
  // string is stored as no twin.
  EXPECT_EQ(list.AddName("a"), 0);
  EXPECT_EQ(list.AddName("b", u"B"), 2);
  EXPECT_EQ(list.AddName("c", u""), 4);  // an empty wide name is no twin
  EXPECT_EQ(list.NameCount(), 3);
  // The second pass after RewindNames must repeat the same sequence. NextName sets name to null
  // once the list is used up.
  for (int pass = 0; pass < 2; ++pass) {
    const char* name;
    const char16_t* wide;
    ASSERT_TRUE(list.NextName(&name, &wide));
    EXPECT_STREQ(name, "a");
    EXPECT_EQ(wide, nullptr);
    ASSERT_TRUE(list.NextName(&name, &wide));
    EXPECT_STREQ(name, "b");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"B");
    ASSERT_TRUE(list.NextName(&name, &wide));
    EXPECT_STREQ(name, "c");
    EXPECT_EQ(wide, nullptr);
    EXPECT_FALSE(list.NextName(&name, &wide));
    EXPECT_EQ(name, nullptr);
    list.RewindNames();
  }
}

// "W" followed by i % 7 times 'x'.
std::u16string WideFor(int i) {
  // The lengths cycle from 1 to 7, so the twins differ in size and a mix-up after growth would
  // show.
  std::u16string w(static_cast<size_t>(1 + i % 7), u'x');
  w[0] = u'W';
  return w;
}

TEST(NameList, TwinsStayWithTheirNamesAcrossGrowth) {
  NameList list;
  for (int i = 0; i < 500; ++i) {
    std::string n = "name" + std::to_string(i);
    std::u16string w = WideFor(i);
    list.AddName(n.c_str(), i % 3 == 0 ? w.c_str() : nullptr);
  }
  const char* name;
  const char16_t* wide;
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(list.NextName(&name, &wide));
    EXPECT_EQ(std::string(name), "name" + std::to_string(i));
    if (i % 3 == 0) {
      ASSERT_NE(wide, nullptr) << i;
      EXPECT_EQ(std::u16string(wide), WideFor(i));
    } else {
      EXPECT_EQ(wide, nullptr) << i;
    }
  }
  EXPECT_FALSE(list.NextName(&name));
  list.ClearNames();
  EXPECT_EQ(list.NameCount(), 0);
  EXPECT_FALSE(list.NextName(&name));
  list.AddName("again");
  ASSERT_TRUE(list.NextName(&name));
  EXPECT_STREQ(name, "again");
}

TEST(NameList, NextNameCopy) {
  NameList list;
  list.AddName("longname", u"WIDE");
  list.AddName("x");
  char narrow[5];
  char16_t wide[5];
  // With no narrow buffer the call fails without moving on, so the next call still yields the
  // first name.
  EXPECT_FALSE(list.NextNameCopy(nullptr, wide, 5));  // no narrow buffer: nothing read
  // The narrow name is cut to fit the buffer: 4 characters and the terminator in 5 bytes.
  ASSERT_TRUE(list.NextNameCopy(narrow, wide, sizeof(narrow)));
  EXPECT_STREQ(narrow, "long");  // cut, and still terminated
  EXPECT_EQ(std::u16string(wide), u"WIDE");
  ASSERT_TRUE(list.NextNameCopy(narrow, wide, sizeof(narrow)));
  EXPECT_STREQ(narrow, "x");
  EXPECT_EQ(std::u16string(wide), u"");  // no twin: an empty wide name
  EXPECT_FALSE(list.NextNameCopy(narrow, wide, sizeof(narrow)));
}

}  // namespace
}  // namespace zeq
