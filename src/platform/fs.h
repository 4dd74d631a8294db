// What the extraction does to the file system by name: folders, attributes,
// times, moves, and the check that keeps outputs from being written through
// links planted in the destination tree. Names follow the rules of file.h:
// narrow (ANSI; UTF-8 on POSIX) with '\' or '/', and an optional wide name
// that wins when it is not empty.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace zeq::os {

inline constexpr uint32_t kNoAttributes = 0xFFFFFFFFu;

enum class FolderResult {
  Created,
  PathMissing,  // a folder on the way does not exist
  Failed,       // any other failure, including that the name exists
};

FolderResult CreateFolder(const char* name, const char16_t* wide);

// Windows attribute bits of whatever has this name, without following a
// final link (a link reads as a reparse point, 0x400); kNoAttributes when
// nothing has it. POSIX maps: folder 0x10, regular file 0x20, no owner write
// permission 0x01.
uint32_t GetAttributes(const char* name, const char16_t* wide);
// POSIX keeps only the read-only bit of files (owner/group/other write
// permission within the umask); folders keep their permissions, so that a
// read-only folder can still be filled. Links are never changed.
bool SetAttributes(const char* name, const char16_t* wide, uint32_t attributes);

// File times are UTC, 100 ns since 1601; null leaves a time unchanged.
// POSIX has no settable creation time and ignores it.
bool SetFileTimes(FileHandle handle, const uint64_t* creation, const uint64_t* access,
                  const uint64_t* modification);
// The same for a folder (or file) by name, without following a final link.
bool SetPathTimes(const char* name, const char16_t* wide, const uint64_t* creation,
                  const uint64_t* access, const uint64_t* modification);

// Renames within one file system; fails when the target exists.
bool RenamePath(const char* from, const char16_t* fromWide, const char* to, const char16_t* toWide);

// True when a folder on the way to a relative `name` (the name itself
// excluded) is a symbolic link or other reparse point. Absolute names are
// not examined (false): only names made from archive entries are relative
// to a destination the user chose.
bool PathCrossesLink(const char* name, const char16_t* wide);

// Lets the file be run as a program (POSIX execute bits, within the umask;
// nothing to do on Windows).
bool MakeExecutable(const char* name);

}  // namespace zeq::os
