/*
 * Checks conversions among broken-down TimeFields, packed DOS times and 64-bit file times counted
 * in 100-nanosecond ticks. The fields are local time, so the fixture pins TZ to UTC for each test
 * and restores the caller's zone afterwards; one test switches to a zone with summer time. Invalid
 * or unset records convert to 0, and a file time too large to break down leaves the target record
 * as it was.
 */
#include "base/file_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

namespace zeq {
namespace {

// Local time is what these conversions are about: pin the time zone.
class FileTimeTest : public ::testing::Test {
 protected:
  // Local equals UTC under UTC0, which keeps the expected hours fixed whatever zone the machine
  // runs in.
  void SetUp() override {
    const char* tz = getenv("TZ");
    hadTz_ = tz != nullptr;
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    if (hadTz_) savedTz_ = tz;
    UseZone("UTC0");
  }
  void TearDown() override {
    if (hadTz_) {
      setenv("TZ", savedTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // tzset makes the C library reread TZ; without it later tests would still see the zone set
    // here.
    tzset();
  }
  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  bool hadTz_ = false;
  std::string savedTz_;
};

// Only date, time and fraction are filled; weekday and dayOfYear keep their defaults, which
// SameTime ignores.
TimeFields Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int fraction = 0) {
  TimeFields t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
  t.fraction = fraction;
  return t;
}

// Ten million ticks per second, so one tick is 100 nanoseconds.
constexpr uint64_t kTicksPerSecond = 10000000;
// 1980-01-01 00:00:00 UTC as a file time.
constexpr uint64_t k1980 = 119600064000000000ULL;

// Standard DOS packing: 0x00210000 has year offset 0, month 1 and day 1 in the high word; 0xFF9F
// is year offset 127, month 12, day 31, and 0xBF7D is 23:59 with 29 two-second units, hence 58
// seconds.
TEST_F(FileTimeTest, DosTimeEdges) {
  const struct {
    TimeFields fields;
    uint32_t dos;
  } cases[] = {
      {Make(1980, 1, 1), 0x00210000u},
      {Make(2107, 12, 31, 23, 59, 58), 0xFF9FBF7Du},
      {Make(2004, 2, 29, 12, 30, 10), 0x305D63C5u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldsToDos(c.fields), c.dos);
    TimeFields back;
    DosToFields(c.dos, back);
    EXPECT_TRUE(SameTime(back, c.fields)) << c.dos;
  }
}

TEST_F(FileTimeTest, DosTimeLosesTheOddSecond) {
  // Seconds are kept in two-second units: 59 packs as 29, which unpacks to 58.
  EXPECT_EQ(FieldsToDos(Make(2000, 6, 15, 10, 20, 59)) & 31, 29u);
  TimeFields t;
  DosToFields(29, t);
  EXPECT_EQ(t.second, 58);
}

// Weekday and dayOfYear are preset to show DosToFields leaves them alone; the fraction is preset
// to show it is zeroed.
TEST_F(FileTimeTest, DosZeroAndUntouchedFields) {
  TimeFields t;
  t.weekday = 5;
  t.dayOfYear = 77;
  t.fraction = 123;
  DosToFields(0, t);
  EXPECT_EQ(t.year, 1980);
  EXPECT_EQ(t.month, 0);
  EXPECT_EQ(t.day, 0);
  EXPECT_EQ(t.hour + t.minute + t.second + t.fraction, 0);
  EXPECT_EQ(t.weekday, 5);
  EXPECT_EQ(t.dayOfYear, 77);
  // Month and day 0 do not exist: no file time.
  EXPECT_EQ(FieldsToFileTime(t), 0u);
}

// The cases cover the DOS range ends, single ticks of fraction, a leap day, one second before the
// Unix epoch and one second past the largest signed 32-bit time_t.
TEST_F(FileTimeTest, FileTimeRoundTripsAtTheEdges) {
  const TimeFields cases[] = {
      Make(1980, 1, 1),
      Make(2107, 12, 31, 23, 59, 59, 9999999),
      Make(1601, 1, 1, 0, 0, 0, 1),
      Make(2000, 2, 29, 23, 59, 59, 5000000),
      Make(1969, 12, 31, 23, 59, 59),
      Make(2038, 1, 19, 3, 14, 8),
  };
  for (const TimeFields& t : cases) {
    uint64_t ft = FieldsToFileTime(t);
    ASSERT_NE(ft, 0u) << t.year;
    TimeFields back;
    FileTimeToFields(ft, back);
    EXPECT_TRUE(SameTime(back, t)) << t.year << "-" << t.month << "-" << t.day;
  }
  EXPECT_EQ(FieldsToFileTime(Make(1980, 1, 1)), k1980);
  // One second and 7 ticks past 1980 is k1980 + 10,000,000 + 7.
  EXPECT_EQ(FieldsToFileTime(Make(1980, 1, 1, 0, 0, 1, 7)), k1980 + kTicksPerSecond + 7);
}

TEST_F(FileTimeTest, FractionIsTheRestBelowOneSecond) {
  TimeFields t;
  // 7,500,000 ticks is three quarters of a second, so it lands in the fraction and the second
  // stays 0.
  FileTimeToFields(FieldsToFileTime(Make(2010, 5, 5, 12, 0, 0)) + 7500000, t);
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.fraction, 7500000);
}

// dayOfYear counts from 0 and weekday 0 is Sunday: 1900 is no leap year so 1 March is day 59,
// while in 2004 it is day 60.
TEST_F(FileTimeTest, DayOfYearAndWeekday) {
  const struct {
    TimeFields date;
    int dayOfYear;
    int weekday;
  } cases[] = {
      {Make(2004, 3, 1), 60, 1}, {Make(1900, 3, 1), 59, 4},    {Make(2000, 12, 31), 365, 0},
      {Make(2000, 1, 1), 0, 6},  {Make(2001, 12, 31), 364, 1}, {Make(1601, 1, 1), 0, 1},
  };
  for (const auto& c : cases) {
    TimeFields t;
    FileTimeToFields(FieldsToFileTime(c.date), t);
    EXPECT_EQ(t.dayOfYear, c.dayOfYear) << c.date.year;
    EXPECT_EQ(t.weekday, c.weekday) << c.date.year;
  }
}

TEST_F(FileTimeTest, UnsetAndInvalidRecords) {
  TimeFields unset;
  EXPECT_EQ(FieldsToFileTimeOrZero(unset), 0u);
  TimeFields set = Make(1990, 1, 1);
  EXPECT_TRUE(IsLater(set, unset));
  EXPECT_FALSE(IsLater(unset, set));
  EXPECT_FALSE(IsLater(unset, unset));
  EXPECT_TRUE(IsLaterOrSame(unset, unset));
  // 2001 is no leap year, so 29 February is rejected like month 13 and hour 24.
  EXPECT_EQ(FieldsToFileTime(Make(2001, 2, 29)), 0u);
  EXPECT_EQ(FieldsToFileTime(Make(2001, 13, 1)), 0u);
  EXPECT_EQ(FieldsToFileTime(Make(2001, 1, 1, 24)), 0u);
  // A value the calendar cannot break down leaves the record as it was.
  TimeFields kept = Make(1999, 9, 9);
  FileTimeToFields(UINT64_MAX, kept);
  EXPECT_TRUE(SameTime(kept, Make(1999, 9, 9)));
}

TEST_F(FileTimeTest, LaterAndSame) {
  // A single tick of fraction is enough to make a later.
  TimeFields a = Make(2020, 1, 1, 0, 0, 0, 1), b = Make(2020, 1, 1);
  EXPECT_TRUE(IsLater(a, b));
  EXPECT_FALSE(IsLater(b, a));
  EXPECT_TRUE(IsLaterOrSame(b, b));
  EXPECT_FALSE(IsLaterOrSame(b, a));
  TimeFields c = b;
  c.weekday = 3;  // not part of the comparison
  EXPECT_TRUE(SameTime(b, c));
}

// CET is UTC+1 in winter and UTC+2 in summer, so noon local reads 11:00 and 10:00 under UTC, and
// FieldsToFileTime uses the zone in force on that date.
TEST_F(FileTimeTest, LocalTimeFollowsTheZoneAtThatDate) {
  UseZone("CET-1CEST,M3.5.0,M10.5.0/3");
  const TimeFields summer = Make(2021, 7, 1, 12, 0, 0, 1234567);
  const TimeFields winter = Make(2021, 1, 15, 12, 0, 0);
  uint64_t summerUtc = FieldsToFileTime(summer);
  uint64_t winterUtc = FieldsToFileTime(winter);
  UseZone("UTC0");
  TimeFields t;
  FileTimeToFields(summerUtc, t);
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.fraction, 1234567);
  FileTimeToFields(winterUtc, t);
  EXPECT_EQ(t.hour, 11);
  UseZone("CET-1CEST,M3.5.0,M10.5.0/3");
  FileTimeToFields(summerUtc, t);
  EXPECT_TRUE(SameTime(t, summer));
  FileTimeToFields(winterUtc, t);
  EXPECT_TRUE(SameTime(t, winter));
  // A DOS time stored in summer comes back as the same local time.
  TimeFields dos;
  // Compared with dos, not summer, because packing drops the fraction; 12:00:00 has an even
  // second, so nothing else is lost.
  DosToFields(FieldsToDos(summer), dos);
  FileTimeToFields(FieldsToFileTime(dos), t);
  EXPECT_TRUE(SameTime(t, dos));
}

}  // namespace
}  // namespace zeq
