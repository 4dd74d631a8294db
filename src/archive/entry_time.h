// Stand-in for the broken-down time record and the DOS time conversion until
// the shared time helpers exist; the layout and meaning are the shared ones,
// so switching over is a change of include.
#pragma once

#include <cstdint>

namespace zeq {

// Local time with a 100 ns fraction; year 0 means "not set".
struct TimeFields {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t fraction = 0;
  int32_t weekday = 0;
  int32_t dayOfYear = 0;
};

// Weekday and day of year are left as they were.
inline void DosToFields(uint32_t v, TimeFields& t) {
  t.second = static_cast<int32_t>(v & 31) * 2;
  t.minute = static_cast<int32_t>((v >> 5) & 63);
  t.hour = static_cast<int32_t>((v >> 11) & 31);
  t.day = static_cast<int32_t>((v >> 16) & 31);
  t.month = static_cast<int32_t>((v >> 21) & 15);
  t.year = static_cast<int32_t>(v >> 25) + 1980;
  t.fraction = 0;
}

}  // namespace zeq
