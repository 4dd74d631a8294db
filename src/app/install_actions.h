// The actions a script asks for around the extraction: programs to run,
// files to delete, shortcuts, the remembered destination and the temporary
// folder of TempMode. The script and the flow call them at their places;
// what each one does on the system is carried out here.
#pragma once

#include <string>

namespace zeq {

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
// TempMode: removes the temporary folder after the run.
void RemoveTempFolder();

}  // namespace zeq
