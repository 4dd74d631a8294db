// What files carry besides their contents and times: security descriptors
// and privileges on Windows, extended attributes on POSIX. Each backend
// answers false (or Unsupported) for what its system does not have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeq::os {

// True on systems of the Windows NT family, where files have security
// descriptors and alternate data streams.
bool HasNtfsData();

// The process token, opened for adjusting privileges; null when it cannot be.
using PrivilegeToken = void*;
PrivilegeToken OpenPrivilegeToken();
// Enables one privilege by its system name ("SeSecurityPrivilege"); true only
// when the system assigned it (a call that succeeds without assigning it is
// false).
bool EnableTokenPrivilege(PrivilegeToken token, const char* privilegeName);
void ClosePrivilegeToken(PrivilegeToken token);

// Security information bits of ApplySecurityDescriptor.
inline constexpr uint32_t kOwnerSecurity = 1;
inline constexpr uint32_t kGroupSecurity = 2;
inline constexpr uint32_t kDaclSecurity = 4;
inline constexpr uint32_t kSaclSecurity = 8;

// Puts a self-relative security descriptor, unchanged, on the file; the wide
// name is used when it is not empty.
bool ApplySecurityDescriptor(const char* name, const char16_t* wide, uint32_t information,
                             const void* descriptor);

enum class AttributeResult {
  Set,
  Unsupported,  // the file system (or system) has no extended attributes
  TooLarge,     // the name or value exceeds what the file system keeps
  Failed,       // any other refusal; `reason` says which
};

// Sets an extended attribute (a full name such as "user.comment") on the
// file itself, never through a final symbolic link. A file its owner made
// read-only gets it as well, its permissions unchanged afterwards.
AttributeResult SetExtendedAttribute(const char* name, const char16_t* wide, const char* attribute,
                                     const void* value, size_t size, std::string* reason);

// The names of the file's extended attributes in the "user." namespace, not
// following a final link; false when they cannot be listed (a file system
// without them lists none and answers true).
bool ListUserAttributes(const char* path, std::vector<std::string>& names, std::string* reason);
// The value of one extended attribute; false when it cannot be read.
bool GetExtendedAttribute(const char* path, const char* attribute, std::vector<uint8_t>& value,
                          std::string* reason);

}  // namespace zeq::os
