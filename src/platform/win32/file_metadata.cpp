// Security descriptors and privileges over advapi32; Windows keeps no
// extended attributes that a program can name, so those are unsupported.
#include "platform/file_metadata.h"

#include <windows.h>

namespace zeq::os {

// The result is cached in a static: -1 until the first call, then 1 for the NT family and 0
// otherwise.
bool HasNtfsData() {
  static int nt = -1;
  if (nt < 0) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    // A failed GetVersionExA counts as not NT.
    nt = GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1 : 0;
  }
  return nt == 1;
}

PrivilegeToken OpenPrivilegeToken() {
  HANDLE token = nullptr;
  // Only TOKEN_ADJUST_PRIVILEGES is requested, which EnableTokenPrivilege needs; the caller
  // releases the token with ClosePrivilegeToken.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return nullptr;
  return token;
}

bool EnableTokenPrivilege(PrivilegeToken token, const char* privilegeName) {
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // A null system name looks the privilege up on the local machine.
  if (!LookupPrivilegeValueA(nullptr, privilegeName, &privileges.Privileges[0].Luid)) return false;
  // FALSE leaves the token's other privileges as they are, and no previous state is asked for.
  if (!AdjustTokenPrivileges(static_cast<HANDLE>(token), FALSE, &privileges, 0, nullptr, nullptr)) {
    return false;
  }
  // Success with ERROR_NOT_ALL_ASSIGNED: the account does not hold it.
  return GetLastError() == ERROR_SUCCESS;
}

void ClosePrivilegeToken(PrivilegeToken token) {
  if (token != nullptr) CloseHandle(static_cast<HANDLE>(token));
}

bool ApplySecurityDescriptor(const char* name, const char16_t* wide, uint32_t information,
                             const void* descriptor) {
  // The cast only meets the non-const parameter of SetFileSecurity.
  auto* sd = const_cast<PSECURITY_DESCRIPTOR>(descriptor);
  // The wide name wins when it is non-null and non-empty, the same rule the file calls use.
  if (wide != nullptr && wide[0] != 0) {
    return SetFileSecurityW(reinterpret_cast<const wchar_t*>(wide), information, sd) != 0;
  }
  return SetFileSecurityA(name, information, sd) != 0;
}

AttributeResult SetExtendedAttribute(const char*, const char16_t*, const char*, const void*, size_t,
                                     std::string* reason) {
  if (reason != nullptr) *reason = "not supported on Windows";
  return AttributeResult::Unsupported;
}

bool ListUserAttributes(const char*, std::vector<std::string>& names, std::string*) {
  // Success with an empty list, so callers see no attributes rather than an error.
  names.clear();
  return true;
}

bool GetExtendedAttribute(const char*, const char*, std::vector<uint8_t>& value,
                          std::string* reason) {
  // The value is emptied so the caller never keeps bytes from an earlier call.
  value.clear();
  if (reason != nullptr) *reason = "not supported on Windows";
  return false;
}

}  // namespace zeq::os
