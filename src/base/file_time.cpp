/*
 * Converts between system file times, DOS date-times and local TimeFields through the platform
 * time calls. The comparisons go through file times, so an unset or invalid record compares as
 * time zero.
 */
#include "base/file_time.h"

#include "platform/time.h"

namespace zeq {

namespace {

// File times count 100 ns units, so one second is ten million.
constexpr uint64_t kTicksPerSecond = 10000000;
// Days elapsed before each month in a non-leap year.
constexpr int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Gregorian rule: 1900 is not a leap year, but 2000 is.
bool IsLeapYear(int32_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

void FileTimeToFields(uint64_t fileTime, TimeFields& out) {
  uint64_t local;
  os::CalendarTime parts;
  // If either step fails, `out` is left untouched.
  if (!os::UtcToLocalFileTime(fileTime, local) || !os::FileTimeToCalendar(local, parts)) return;
  out.year = parts.year;
  out.month = parts.month;
  out.day = parts.day;
  out.hour = parts.hour;
  out.minute = parts.minute;
  out.second = parts.second;
  out.weekday = parts.dayOfWeek;
  // 1 March 2024 gives 1 - 1 + 59 + 1 = 59, counting from 0 for 1 January.
  out.dayOfYear = parts.day - 1 + kDaysBeforeMonth[parts.month - 1] +
                  (parts.month > 2 && IsLeapYear(parts.year) ? 1 : 0);
  out.fraction = static_cast<int32_t>(local % kTicksPerSecond);
}

// Weekday and day of year are ignored. The fraction is added to the local time before the shift to
// UTC, and a failure at either step gives 0.
uint64_t FieldsToFileTime(const TimeFields& fields) {
  os::CalendarTime parts{};
  parts.year = fields.year;
  parts.month = fields.month;
  parts.day = fields.day;
  parts.hour = fields.hour;
  parts.minute = fields.minute;
  parts.second = fields.second;
  uint64_t local, utc;
  if (!os::CalendarToFileTime(parts, local)) return 0;
  // The value passes through int64_t, so a negative fraction subtracts ticks.
  local += static_cast<uint64_t>(static_cast<int64_t>(fields.fraction));
  if (!os::LocalToUtcFileTime(local, utc)) return 0;
  return utc;
}

uint64_t FieldsToFileTimeOrZero(const TimeFields& fields) {
  return fields.year == 0 ? 0 : FieldsToFileTime(fields);
}

bool SameTime(const TimeFields& a, const TimeFields& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.fraction == b.fraction;
}

bool IsLater(const TimeFields& a, const TimeFields& b) {
  return FieldsToFileTimeOrZero(a) > FieldsToFileTimeOrZero(b);
}

// SameTime also catches records that are equal but both convert to 0.
bool IsLaterOrSame(const TimeFields& a, const TimeFields& b) {
  return IsLater(a, b) || SameTime(a, b);
}

// Bits 0-4 hold the second halved, 5-10 the minute, 11-15 the hour, 16-20 the day, 21-24 the month
// and 25-31 the year minus 1980. For example, 2024 stores 44 and second 15 stores 7.
uint32_t FieldsToDos(const TimeFields& f) {
  return static_cast<uint32_t>(f.second / 2) | static_cast<uint32_t>(f.minute) << 5 |
         static_cast<uint32_t>(f.hour) << 11 | static_cast<uint32_t>(f.day) << 16 |
         static_cast<uint32_t>(f.month) << 21 | static_cast<uint32_t>(f.year - 1980) << 25;
}

void DosToFields(uint32_t dos, TimeFields& out) {
  // Seconds are doubled back, so a stored 7 reads as 14.
  out.second = static_cast<int32_t>(dos & 31) * 2;
  out.minute = static_cast<int32_t>((dos >> 5) & 63);
  out.hour = static_cast<int32_t>((dos >> 11) & 31);
  out.day = static_cast<int32_t>((dos >> 16) & 31);
  out.month = static_cast<int32_t>((dos >> 21) & 15);
  out.year = static_cast<int32_t>(dos >> 25) + 1980;
  out.fraction = 0;
}

}  // namespace zeq
