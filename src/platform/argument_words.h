// Splitting a parameter text into separate arguments where the system wants
// a list (POSIX exec) rather than one command-line text.
#pragma once

#include <string>
#include <vector>

namespace zeq::os {

// Words separated by blanks or tabs; double quotes group blanks into a word
// and are dropped, a backslash before a double quote keeps the quote, and
// "" inside quotes stands for one quote. Empty quotes give an empty word.
std::vector<std::string> SplitArgumentWords(const char* text);

}  // namespace zeq::os
