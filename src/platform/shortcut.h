// Shortcut files in the user's shell folders: .lnk shell links on Windows,
// freedesktop .desktop entries elsewhere.
#pragma once

namespace zeq::os {

#ifdef _WIN32
inline constexpr const char kShortcutExtension[] = "lnk";
#else
inline constexpr const char kShortcutExtension[] = "desktop";
#endif

struct ShortcutFields {
  const char* target = nullptr;         // full path of what the shortcut starts
  const char* linkPath = nullptr;       // the shortcut file to write
  const char* description = nullptr;    // null: none
  const char* arguments = nullptr;      // null: none
  const char* icon = nullptr;           // null: none
  const char* workingFolder = nullptr;  // null or empty: none
};

// Writes the shortcut file; true when it was saved. A .desktop entry is
// written under a temporary name and renamed, so a failure leaves nothing.
bool CreateShortcutFile(const ShortcutFields& fields);

// Tells the shell that the folder's contents changed (nothing to do off
// Windows: desktops watch their folders).
void NotifyFolderChanged(const char* folder);

}  // namespace zeq::os
