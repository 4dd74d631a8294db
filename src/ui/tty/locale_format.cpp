/*
 * Formats numbers and date-times with the environment's numeric and time conventions through a
 * separate locale_t object, so the process's global locale stays as it is. UserLocale builds that
 * object once. FormatGroupedSize inserts the locale's thousands separator. FormatLocalDateTime
 * fills a struct tm from the given fields and runs strftime_l with the locale's date format and a
 * time format that TimeWithoutSeconds has stripped of its seconds.
 */
#include "ui/tty/locale_format.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <ctime>

namespace zeq::tty {

namespace {

// The environment's locale, made once; "C" when it names none installed.
locale_t UserLocale() {
  static locale_t user = [] {
    // An empty name takes the numeric and time categories from the environment variables.
    locale_t l = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0))
      l = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "C", static_cast<locale_t>(0));
    return l;
  }();
  return user;
}

// The locale's time format with the seconds (and what leads up to them) left
// out, the installer's dialogs show minutes.
std::string TimeWithoutSeconds(locale_t l) {
  std::string f = nl_langinfo_l(T_FMT, l);
  // %r stands for the AM/PM form, so that format is used instead before it is trimmed.
  if (f == "%r") f = nl_langinfo_l(T_FMT_AMPM, l);
  if (f == "%T" || f.empty()) f = "%H:%M:%S";
  size_t s = f.find("%S");
  if (s != std::string::npos) {
    size_t from = s;
    while (from > 0 && f[from - 1] != 'M' && f[from - 1] != 'H') --from;
    f.erase(from, s + 2 - from);
  }
  return f;
}

}  // namespace

std::string FormatGroupedSize(uint64_t number) {
  std::string digits = std::to_string(number);
  locale_t l = UserLocale();
  const char* separator = l != static_cast<locale_t>(0) ? nl_langinfo_l(THOUSEP, l) : "";
  if (separator == nullptr || separator[0] == '\0') return digits;
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit whose count of remaining digits is a multiple of three,
    // so 1234567 with ',' gives 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string FormatLocalDateTime(const TimeFields& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // -1 marks daylight saving as unknown.
  tm.tm_isdst = -1;
  locale_t l = UserLocale();
  char date[64] = {}, time[64] = {};
  if (l != static_cast<locale_t>(0)) {
    strftime_l(date, sizeof date, nl_langinfo_l(D_FMT, l), &tm, l);
    strftime_l(time, sizeof time, TimeWithoutSeconds(l).c_str(), &tm, l);
  } else {
    std::strftime(date, sizeof date, "%x", &tm);
    std::strftime(time, sizeof time, "%H:%M", &tm);
  }
  return std::string(date) + " " + time;
}

}  // namespace zeq::tty
