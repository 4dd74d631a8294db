// Sizes and times as the user's locale writes them (LC_NUMERIC and LC_TIME
// of the environment), without changing the process's own C locale.
#pragma once

#include <cstdint>
#include <string>

#include "base/file_time.h"

namespace zeq::tty {

// Digits grouped by three with the locale's thousands separator, none
// where the locale has none ("1,000,000" in English, "1000000" in C).
std::string FormatGroupedSize(uint64_t number);
// The locale's date and its time of day without seconds.
std::string FormatLocalDateTime(const TimeFields& t);

}  // namespace zeq::tty
