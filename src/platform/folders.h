// Folders the installer's actions work in: the current folder, full path
// names, the user's special folders and the temporary folder.
#pragma once

#include <string>

namespace zeq::os {

// Empty on failure.
std::string CurrentFolder();
bool SetCurrentFolder(const char* path);

// The name made absolute against the current folder, "." and ".." resolved
// by name only (links are not looked at). Empty on failure.
std::string FullPathName(const char* name);

// Shell folder numbers (CSIDL) that shortcuts are placed in.
enum SpecialFolder : int {
  kFolderPrograms = 2,  // Start menu programs / the applications menu
  kFolderStartup = 7,   // started at log-on / autostart
  kFolderStartMenu = 11,
  kFolderDesktop = 16,
};
// The folder's path without a trailing separator; false when the system
// cannot name it. POSIX: the desktop from user-dirs.dirs (default
// ~/Desktop), ~/.local/share/applications for both menus, and
// ~/.config/autostart, honouring XDG_CONFIG_HOME and XDG_DATA_HOME.
bool SpecialFolderPath(int folder, std::string& path);

// A temporary folder for one installation, named `prefix` followed by a
// decimal number inside the system's temporary folder. Windows takes the
// first number whose name is free and leaves the creation to the extraction;
// POSIX creates it at once, private (0700), with a random number so that
// nobody can place anything under that name beforehand. Empty on failure.
std::string NewTempFolder(const char* prefix);

}  // namespace zeq::os
