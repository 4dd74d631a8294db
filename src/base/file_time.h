// File times in three forms: the system's 64-bit file time (UTC, 100 ns since
// 1601), the 32-bit DOS date and time of archive headers, and the broken-down
// local time `TimeFields`.
#pragma once

#include <cstdint>

namespace zeq {

// Local time. year 0 means "not set".
struct TimeFields {
  int32_t year = 0;
  int32_t month = 0;  // 1 to 12
  int32_t day = 0;    // 1 to 31
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t fraction = 0;   // below one second, in 100 ns units
  int32_t weekday = 0;    // 0 = Sunday; set only by FileTimeToFields
  int32_t dayOfYear = 0;  // 0 = 1 January; set only by FileTimeToFields
};

// A time the system cannot convert leaves `out` unchanged.
void FileTimeToFields(uint64_t fileTime, TimeFields& out);
// 0 when the fields do not form a valid local time.
uint64_t FieldsToFileTime(const TimeFields& fields);
// 0 for a record that is not set.
uint64_t FieldsToFileTimeOrZero(const TimeFields& fields);

// Year, month, day, hour, minute, second and fraction all equal.
bool SameTime(const TimeFields& a, const TimeFields& b);
bool IsLater(const TimeFields& a, const TimeFields& b);
bool IsLaterOrSame(const TimeFields& a, const TimeFields& b);

// Seconds are stored halved, so an odd second is lost; no field is masked.
uint32_t FieldsToDos(const TimeFields& fields);
// Sets the date, the time and a zero fraction; weekday and day of year stay.
void DosToFields(uint32_t dos, TimeFields& out);

}  // namespace zeq
