/*
 * Tracks open DiskFile objects in 256 fixed slots. RegisterOpenFile fills the first free slot and
 * UnregisterOpenFile clears every slot holding the file. CloseAllFiles walks the table with
 * reports off, while gCloseAllDepth tells DiskFile::Close to leave failed slots alone. The abort
 * cleanup, installed once, closes everything and then restores folder times.
 */
#include "file/open_file_table.h"

#include "base/error_state.h"
#include "file/disk_file.h"
#include "file/folder_times.h"

namespace zeq {

namespace {

DiskFile* gSlots[kOpenFileSlots] = {};
// A counter, so CloseAllRunning is true while any CloseAllFiles call is running.
int gCloseAllDepth = 0;
bool gCleanupInstalled = false;

void CloseAllOnAbort() {
  CloseAllFiles();
  RestoreFolderTimes();
}

}  // namespace

void InstallAbortCleanup() {
  // Installed at most once per process.
  if (!gCleanupInstalled) {
    gCleanupInstalled = true;
    SetAbortCleanup(&CloseAllOnAbort);
  }
}

void RegisterOpenFile(DiskFile* file) {
  // The abort path learns about the table once there is something in it.
  InstallAbortCleanup();
  for (DiskFile*& slot : gSlots) {
    if (slot == nullptr) {
      slot = file;
      return;
    }
  }
}

void UnregisterOpenFile(DiskFile* file) {
  for (DiskFile*& slot : gSlots) {
    // Every matching slot is cleared, so a file registered twice is fully removed.
    if (slot == file) slot = nullptr;
  }
}

bool IsRegisteredOpenFile(const DiskFile* file) {
  for (DiskFile* slot : gSlots) {
    if (slot == file) return true;
  }
  return false;
}

int RegisteredOpenFileCount() {
  int count = 0;
  for (DiskFile* slot : gSlots) count += slot != nullptr;
  return count;
}

bool CloseAllRunning() {
  return gCloseAllDepth != 0;
}

bool CloseAllFiles() {
  ++gCloseAllDepth;
  bool allClosed = true;
  for (DiskFile*& slot : gSlots) {
    DiskFile* file = slot;
    if (file == nullptr) continue;
    // Reports are switched off first, so a failed close cannot end the process from here.
    file->reportErrors = false;
    // With mayDelete off, Delete returns false without closing, so that file stays open and keeps
    // its slot.
    bool done = file->createdHere ? file->Delete() : file->Close();
    if (done) {
      slot = nullptr;
    } else {
      allClosed = false;
    }
  }
  --gCloseAllDepth;
  return allClosed;
}

}  // namespace zeq
