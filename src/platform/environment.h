// What the installer's script needs from the system around it: environment
// references in its values, the folder that stands for "Program Files", the
// temporary folder, and whether paths may start with a drive letter.
#pragma once

#include <string>

namespace zeq::os {

// Replaces every %NAME% whose variable is set by its value; a reference to
// an unset variable stays as written, as does a lone '%'. POSIX also knows
// %ProgramFiles% when the environment does not set it: ProgramFilesFolder().
std::string ExpandEnvironmentText(const char* text);

// The folder whose name a script's relative Path is put under, without a
// trailing separator; empty when there is none. Windows: the registry value
// "ProgramFilesDir". POSIX: /opt for root, $HOME/.local/opt for other users.
std::string ProgramFilesFolder();

// The folder for temporary files, with a trailing separator.
std::string TempFolder();

// True where "X:" starts an absolute path (Windows); elsewhere a name of
// that form is an ordinary relative one.
bool DriveLettersAreRoots();

}  // namespace zeq::os
