// What archives made on Unix carry beyond Windows attributes: permission
// bits and symbolic links. Systems without them (Windows) answer false and
// change nothing, so the callers keep the Windows behaviour there.
#pragma once

#include <cstdint>
#include <string>

namespace zeq::os {

// True where files have Unix permission bits and symbolic links.
bool HasUnixEntries();

// Gives a file or folder the read, write and execute bits of `mode` (0777
// at most; set-user-id, set-group-id and sticky never) within the process
// umask. A final symbolic link is not followed (false).
bool SetUnixPermissions(const char* name, const char16_t* wide, uint32_t mode);

// Creates a symbolic link `name` holding `target`; false when the name is
// taken or links cannot be made.
bool MakeSymbolicLink(const char* target, const char* name, const char16_t* wide);

// True when `name` itself is a symbolic link.
bool IsSymbolicLink(const char* name, const char16_t* wide);

// The target a symbolic link holds; false when `name` is not one.
bool ReadSymbolicLink(const char* name, const char16_t* wide, std::string& target);

}  // namespace zeq::os
