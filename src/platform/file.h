// Files, as the layers above need them. Names are narrow (the ANSI code page;
// UTF-8 on POSIX) with '\' or '/' separators, plus an optional wide (UTF-16)
// name that wins when it is not empty and the system has wide calls. The
// backends map '\' to the native separator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq::os {

using FileHandle = intptr_t;
inline constexpr FileHandle kNoFile = -1;

enum class OpenMode {
  Read,        // existing file, read only
  ReadWrite,   // existing file, read and write
  Create,      // new or truncated file, read and write
  CreateNew,   // new file only; fails when it exists
};

struct OpenFlags {
  bool shareWrite = false;  // others may write while we read
};

// A null or empty `wide` means: use the narrow name.
FileHandle OpenFile(const char* name, const char16_t* wide, OpenMode mode, OpenFlags flags = {});
bool CloseFile(FileHandle handle);
// Returns bytes read, or -1 on failure.
int64_t ReadFile(FileHandle handle, void* buffer, size_t size);
// Returns bytes written, or -1 on failure.
int64_t WriteFile(FileHandle handle, const void* data, size_t size);
// Absolute position; false on failure.
bool SeekFile(FileHandle handle, int64_t position);
// Current position, or -1.
int64_t TellFile(FileHandle handle);
// Length of the file, or -1.
int64_t FileLength(FileHandle handle);
// Cuts or extends the file at the current position.
bool TruncateFile(FileHandle handle);
// The handle refers to a character device or a pipe (not a regular file).
bool IsCharacterDeviceOrPipe(FileHandle handle);
bool RemoveFile(const char* name, const char16_t* wide);

// Removes every file that OpenFile created (Create, CreateNew) and that is
// still open: the unfinished outputs. Only calls that are safe inside a
// signal handler are made; nothing to do where no signal can end the
// process half-way (Windows).
void RemoveUnfinishedFiles();

// The operating system's last-error value (errno or GetLastError).
uint32_t LastError();
void SetLastError(uint32_t value);

}  // namespace zeq::os
