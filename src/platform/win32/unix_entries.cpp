// Windows keeps its own attributes: Unix permission bits and links stay
// unused here.
#include "platform/unix_entries.h"

namespace zeq::os {

bool HasUnixEntries() {
  return false;
}

bool SetUnixPermissions(const char*, const char16_t*, uint32_t) {
  return false;
}

bool MakeSymbolicLink(const char*, const char*, const char16_t*) {
  return false;
}

bool IsSymbolicLink(const char*, const char16_t*) {
  return false;
}

bool ReadSymbolicLink(const char*, const char16_t*, std::string&) {
  return false;
}

}  // namespace zeq::os
