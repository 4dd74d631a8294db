/*
 * Converts 64-bit FILETIME counts between UTC and local time, and between counts and calendar
 * fields, through kernel32. Two helpers split the value into FILETIME's low and high halves and
 * join it back. Every conversion returns false and leaves its output untouched when the system
 * call fails.
 */
#include "platform/time.h"

#include <windows.h>

namespace zeq::os {

namespace {

FILETIME ToFileTime(uint64_t v) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return ft;
}

uint64_t FromFileTime(const FILETIME& ft) {
  // The high half goes above the low one: high 1 and low 2 give 0x100000002.
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace

bool UtcToLocalFileTime(uint64_t utc, uint64_t& local) {
  FILETIME in = ToFileTime(utc), out;
  // The system applies the current time zone offset to the given time.
  if (!FileTimeToLocalFileTime(&in, &out)) return false;
  local = FromFileTime(out);
  return true;
}

bool LocalToUtcFileTime(uint64_t local, uint64_t& utc) {
  FILETIME in = ToFileTime(local), out;
  if (!LocalFileTimeToFileTime(&in, &out)) return false;
  utc = FromFileTime(out);
  return true;
}

bool FileTimeToCalendar(uint64_t time, CalendarTime& out) {
  FILETIME in = ToFileTime(time);
  SYSTEMTIME st;
  if (!FileTimeToSystemTime(&in, &st)) return false;
  // Every SYSTEMTIME field is copied, the day of the week included.
  out.year = st.wYear;
  out.month = st.wMonth;
  out.dayOfWeek = st.wDayOfWeek;
  out.day = st.wDay;
  out.hour = st.wHour;
  out.minute = st.wMinute;
  out.second = st.wSecond;
  out.milliseconds = st.wMilliseconds;
  return true;
}

bool CalendarToFileTime(const CalendarTime& in, uint64_t& out) {
  // SYSTEMTIME fields are 16-bit: reject what would wrap into range.
  if (in.year < 0 || in.year > 0xFFFF || in.month < 0 || in.month > 0xFFFF || in.day < 0 ||
      in.day > 0xFFFF || in.hour < 0 || in.hour > 0xFFFF || in.minute < 0 || in.minute > 0xFFFF ||
      in.second < 0 || in.second > 0xFFFF || in.milliseconds < 0 || in.milliseconds > 0xFFFF)
    return false;
  // Zero-initialized, so wDayOfWeek is 0; SystemTimeToFileTime ignores that field.
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(in.year);
  st.wMonth = static_cast<WORD>(in.month);
  st.wDay = static_cast<WORD>(in.day);
  st.wHour = static_cast<WORD>(in.hour);
  st.wMinute = static_cast<WORD>(in.minute);
  st.wSecond = static_cast<WORD>(in.second);
  st.wMilliseconds = static_cast<WORD>(in.milliseconds);
  FILETIME ft;
  // Values that fit 16 bits but not the calendar, such as month 13, make this call fail.
  if (!SystemTimeToFileTime(&st, &ft)) return false;
  out = FromFileTime(ft);
  return true;
}

}  // namespace zeq::os
