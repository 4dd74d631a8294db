// File times: 64-bit counts of 100 ns since 1601-01-01, in UTC or in local
// time, and their broken-down calendar form.
#pragma once

#include <cstdint>

namespace zeq::os {

struct CalendarTime {
  int32_t year;          // 1601 to 30827
  int32_t month;         // 1 to 12
  int32_t dayOfWeek;     // 0 = Sunday; output only
  int32_t day;           // 1 to 31
  int32_t hour;          // 0 to 23
  int32_t minute;        // 0 to 59
  int32_t second;        // 0 to 59
  int32_t milliseconds;  // 0 to 999
};

// False when the value cannot be converted; the output is then unchanged.
bool UtcToLocalFileTime(uint64_t utc, uint64_t& local);
bool LocalToUtcFileTime(uint64_t local, uint64_t& utc);
// Calendar form of a file time (no time-zone change); false above the
// system's range.
bool FileTimeToCalendar(uint64_t time, CalendarTime& out);
// File time of a calendar form; false when a field is out of its range or the
// day does not exist in that month.
bool CalendarToFileTime(const CalendarTime& in, uint64_t& out);

}  // namespace zeq::os
