// The actions a script asks for around the extraction: programs to run,
// files to delete, shortcuts, the remembered destination and the temporary
// folder of TempMode. The script and the flow call them at their places.
// Every failure here is silent: nothing is counted in the error state and
// no line is shown.
#pragma once

#include <cstddef>
#include <string>

#include "file/output_names.h"

namespace zeq {

// A file or folder has this name (the form the actions' look-ups take).
inline bool PathExists(const std::string& name) {
  return NameExists(name.c_str(), nullptr);
}

// Setup (wait = false, after the dialog) and Presetup (wait = true, before
// the extraction); the command line's switch tail is appended.
void RunProgram(const std::string& command, bool wait);
// Delete: removes what the mask names in the destination folder.
void DeleteByMask(const std::string& mask);
// Shortcut: the six fields of its value.
void MakeShortcut(const std::string (&fields)[6]);
// SavePath: the destination stored for `scriptPath` last time, if any.
bool LoadSavedDestination(const std::string& scriptPath, std::string& destination);
// SavePath: remembers the destination the user installed into.
void SaveDestination(const std::string& destination);
// Writes one shortcut file; the working folder is the target's folder.
// Null (or empty) description, arguments and icon are left out.
bool CreateShortcutFile(const char* target, const char* linkPath, const char* description,
                        const char* arguments, const char* icon);
// The path of a shell folder (CSIDL) into a buffer of `size` bytes; empty
// when the system cannot name it.
void SpecialFolderPath(char* path, size_t size, int csidl);
// The value name under which a script path's destination is remembered:
// ':', '\' and '/' become '%'. `out` holds `size` bytes.
void RegistryValueName(const char* path, char* out, size_t size);
// The temporary folder for TempMode (see os::NewTempFolder); empty when
// none can be had. POSIX creates it here, so it is remembered and removed
// again at the end even when nothing was extracted into it.
std::string ChooseTempFolder();
// TempMode: removes the temporary folder after the run.
void RemoveTempFolder();

}  // namespace zeq
