// Names as the POSIX calls want them: UTF-8 with '/' separators.
#pragma once

#include <string>

namespace zeq::os {

// The wide name when it is not empty, else the narrow one; '\' becomes '/'.
std::string NativeName(const char* name, const char16_t* wide);

}  // namespace zeq::os
