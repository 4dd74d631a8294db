// Local time follows the time-zone rules in force at the instant converted
// (localtime_r/mktime), so a summer date keeps its summer offset.
#include "platform/time.h"

#include <time.h>

namespace zeq::os {

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDelta = 11644473600LL;
// The largest file time the Windows calendar calls accept (year 30827).
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFULL;

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

bool IsLeap(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int64_t y, int64_t m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Seconds (Unix time) of a file time, and the 100 ns rest.
void Split(uint64_t ft, int64_t& unixSeconds, int64_t& rest) {
  unixSeconds = static_cast<int64_t>(ft / kTicksPerSecond) - kEpochDelta;
  rest = static_cast<int64_t>(ft % kTicksPerSecond);
}

// Offset of local time from UTC, in seconds, at the given instant.
bool OffsetAt(int64_t unixSeconds, int64_t& offset) {
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm parts;
  if (localtime_r(&t, &parts) == nullptr) return false;
  offset = parts.tm_gmtoff;
  return true;
}

}  // namespace

bool UtcToLocalFileTime(uint64_t utc, uint64_t& local) {
  if (utc > kMaxFileTime) return false;
  int64_t seconds, rest;
  Split(utc, seconds, rest);
  int64_t offset;
  if (!OffsetAt(seconds, offset)) return false;
  int64_t result = static_cast<int64_t>(utc) + offset * kTicksPerSecond;
  if (result < 0) return false;
  local = static_cast<uint64_t>(result);
  return true;
}

bool LocalToUtcFileTime(uint64_t local, uint64_t& utc) {
  if (local > kMaxFileTime) return false;
  int64_t seconds, rest;
  Split(local, seconds, rest);
  // Broken down as if it were UTC, then handed to mktime as local time.
  int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  int64_t secOfDay = seconds - days * 86400;
  int64_t y, m, d;
  CivilFromDays(days, y, m, d);
  struct tm parts = {};
  parts.tm_year = static_cast<int>(y - 1900);
  parts.tm_mon = static_cast<int>(m - 1);
  parts.tm_mday = static_cast<int>(d);
  parts.tm_hour = static_cast<int>(secOfDay / 3600);
  parts.tm_min = static_cast<int>(secOfDay / 60 % 60);
  parts.tm_sec = static_cast<int>(secOfDay % 60);
  parts.tm_isdst = -1;
  time_t t = mktime(&parts);
  if (t == static_cast<time_t>(-1)) {
    // -1 is also one valid second (1969-12-31 23:59:59 UTC); tell the two
    // apart by the offset in force then.
    int64_t offset;
    if (!OffsetAt(-1, offset) || seconds - offset != -1) return false;
  }
  int64_t result = (static_cast<int64_t>(t) + kEpochDelta) * kTicksPerSecond + rest;
  if (result < 0) return false;
  utc = static_cast<uint64_t>(result);
  return true;
}

bool FileTimeToCalendar(uint64_t time, CalendarTime& out) {
  if (time > kMaxFileTime) return false;
  int64_t seconds, rest;
  Split(time, seconds, rest);
  int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  int64_t secOfDay = seconds - days * 86400;
  int64_t y, m, d;
  CivilFromDays(days, y, m, d);
  out.year = static_cast<int32_t>(y);
  out.month = static_cast<int32_t>(m);
  out.day = static_cast<int32_t>(d);
  // 1970-01-01 was a Thursday.
  out.dayOfWeek = static_cast<int32_t>(((days % 7) + 11) % 7);
  out.hour = static_cast<int32_t>(secOfDay / 3600);
  out.minute = static_cast<int32_t>(secOfDay / 60 % 60);
  out.second = static_cast<int32_t>(secOfDay % 60);
  out.milliseconds = static_cast<int32_t>(rest / 10000);
  return true;
}

bool CalendarToFileTime(const CalendarTime& in, uint64_t& out) {
  if (in.year < 1601 || in.year > 30827 || in.month < 1 || in.month > 12 || in.day < 1 ||
      in.day > DaysInMonth(in.year, in.month) || in.hour < 0 || in.hour > 23 || in.minute < 0 ||
      in.minute > 59 || in.second < 0 || in.second > 59 || in.milliseconds < 0 ||
      in.milliseconds > 999)
    return false;
  int64_t days = DaysFromCivil(in.year, in.month, in.day);
  int64_t seconds = days * 86400 + in.hour * 3600 + in.minute * 60 + in.second;
  out = static_cast<uint64_t>((seconds + kEpochDelta) * kTicksPerSecond +
                              static_cast<int64_t>(in.milliseconds) * 10000);
  return true;
}

}  // namespace zeq::os
