// The name field of a file header for a name given in UTF-8: plain ASCII as
// it is, other names with a Unicode form, either UTF-8 or the packed form
// (the OEM name, a zero byte, then the bytes that rebuild UTF-16 from it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeq {

enum class NameForm {
  Auto,    // the packed form when it is smaller, else UTF-8
  Utf8,    // always UTF-8 for names that are not plain ASCII
  Packed,  // always packed for names that are not plain ASCII
};

struct NameField {
  std::string bytes;     // the stored field
  bool unicode = false;  // the header gets UnicodeName
};

// `name` is UTF-8 with '\' separators.
NameField BuildNameField(const std::string& name, NameForm form);

// The packed bytes that rebuild `wide` from `oem` (indexed alike).
std::vector<uint8_t> PackWideName(const std::u16string& wide, const std::string& oem);

}  // namespace zeq
