// A per-user store of named text values that outlives the process: a key of
// HKEY_CURRENT_USER on Windows, a key=value file under XDG_CONFIG_HOME
// (default ~/.config) elsewhere, replaced atomically on every change.
#pragma once

#include <string>

namespace zeq::os {

// `store` names the registry key below HKEY_CURRENT_USER ("Software\...");
// POSIX turns its last component into the file name (lower case, blanks as
// '-', ".conf" added).
bool StoreUserSetting(const char* store, const char* name, const char* value);
bool LoadUserSetting(const char* store, const char* name, std::string& value);

}  // namespace zeq::os
