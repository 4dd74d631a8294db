// The process-wide table of open files, so that a fatal end can close every
// file and delete the outputs that were still being written.
#pragma once

namespace zeq {

class DiskFile;

inline constexpr int kOpenFileSlots = 256;

// Puts the file into the first empty slot; with all slots taken the file is
// simply not tracked.
void RegisterOpenFile(DiskFile* file);
void UnregisterOpenFile(DiskFile* file);
bool IsRegisteredOpenFile(const DiskFile* file);
int RegisteredOpenFileCount();

// True while CloseAllFiles walks the table.
bool CloseAllRunning();

// Switches reports off for every tracked file, deletes the ones created here
// and closes the others. False when any of them could not be closed; those
// stay in the table.
bool CloseAllFiles();

// Makes a fatal end close every file and then set the times of the folders
// extracted so far (which removing unfinished files would otherwise move).
void InstallAbortCleanup();

}  // namespace zeq
