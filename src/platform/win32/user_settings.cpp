// String values of a key below HKEY_CURRENT_USER.
#include "platform/user_settings.h"

#include <windows.h>

namespace zeq::os {

// Creates the key below HKEY_CURRENT_USER if it is missing, then writes value as REG_SZ with its
// terminating null counted in the size.
bool StoreUserSetting(const char* store, const char* name, const char* value) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, store, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           static_cast<DWORD>(lstrlenA(value) + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

bool LoadUserSetting(const char* store, const char* name, std::string& value) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, store, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  char buffer[1024];
  // One byte is held back for the terminator added below.
  DWORD size = sizeof buffer - 1;
  LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return false;
  // size counts the bytes stored, with or without a null; capping it keeps the terminator inside
  // the buffer.
  buffer[size < sizeof buffer ? size : sizeof buffer - 1] = 0;
  value = buffer;
  return true;
}

}  // namespace zeq::os
