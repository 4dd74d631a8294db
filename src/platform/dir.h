// Finding files by name or by wildcard mask, one entry per step.
#pragma once

#include <cstdint>

namespace zeq::os {

using FindHandle = intptr_t;
inline constexpr FindHandle kNoFind = -1;

// Attribute bits as Windows reports them.
inline constexpr uint32_t kAttrReadOnly = 0x01;
inline constexpr uint32_t kAttrHidden = 0x02;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;
inline constexpr uint32_t kAttrReparsePoint = 0x400;

struct FindEntry {
  // The found name (no folder) in the width the search ran in: `wideUsed`
  // tells which of the two holds it; the other is left untouched.
  bool wideUsed;
  char name[1024];
  char16_t wideName[1024];
  char shortName[14];  // the 8.3 alternate name, empty when there is none
  uint32_t attributes;
  uint64_t size;
  // File times (UTC, 100 ns since 1601).
  uint64_t creationTime;
  uint64_t lastAccessTime;
  uint64_t lastWriteTime;
};

enum class FindResult {
  Found,
  NotFound,  // nothing matched, the folder does not exist, or no more entries
  Failed,    // any other failure (access denied, I/O error, ...)
};

// Starts a search. The mask is a path whose name part may hold '*' and '?';
// the wide mask is used when it is not empty, the narrow one otherwise ('\'
// and '/' both separate). POSIX uses the narrow mask also when the wide one
// is its exact conversion, and then reports exact narrow names. On Found,
// `handle` is the open search; otherwise it is kNoFind.
FindResult FindFirst(const char* mask, const char16_t* wideMask, FindHandle& handle,
                     FindEntry& entry);
// Continues a search; NotFound when it has ended.
FindResult FindNext(FindHandle handle, FindEntry& entry);
void FindClose(FindHandle handle);

}  // namespace zeq::os
