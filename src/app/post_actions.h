// The work a script asks for around the extraction: programs before and
// after it, deleting old files, shortcuts, the remembered destination and
// the temporary folder. Every failure here is silent: nothing is counted in
// the error state and no line is shown.
#pragma once

#include <cstddef>
#include <string>

namespace zeq {

// Runs (or opens) the command of a Setup or Presetup line with the
// command-line switches appended; `wait` (Presetup) waits for it to end.
void RunProgram(const std::string& command, bool wait);

// Deletes what the value names in the current folder (the destination): a
// file, a folder with its contents, or a wildcard pattern.
void DeleteByMask(const std::string& value);

// Creates a shortcut from the six fields of a Shortcut line: location
// letter, target with arguments, subfolder, description, name, icon.
void MakeShortcut(const std::string (&fields)[6]);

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
// Remembers the destination for the next run when SavePath was given.
void SaveDestination(const std::string& destination);
// The destination remembered for the script path when SavePath was given
// and one is stored; false leaves `destination` alone.
bool LoadSavedDestination(const std::string& scriptPath, std::string& destination);

// The temporary folder for TempMode (see os::NewTempFolder); empty when
// none can be had. POSIX creates it here, so it is remembered and removed
// again at the end even when nothing was extracted into it.
std::string ChooseTempFolder();
// Leaves and deletes the current folder when it is the temporary folder.
void RemoveTempFolder();

}  // namespace zeq
