// Finding files on disk by name or by wildcard mask.
#pragma once

#include <cstdint>

#include "base/file_time.h"
#include "platform/dir.h"

namespace zeq {

struct FoundFile {
  // The folder part of the mask followed by the found name.
  char name[1024];
  // The same in UTF-16; empty when the name is plain ASCII.
  char16_t wideName[1024];
  uint64_t size;
  uint32_t attributes;
  uint32_t dosTime;  // last write, local
  bool isFolder;
  TimeFields lastWriteTime;
  TimeFields creationTime;
  TimeFields lastAccessTime;
  char shortName[1024];  // the 8.3 alternate name, when the system has one
  uint64_t rawCreationTime;
  uint64_t rawLastAccessTime;
  uint64_t rawLastWriteTime;
  // The last search step failed for another reason than finding nothing.
  bool searchError;
};

class DirScanner {
 public:
  DirScanner();
  ~DirScanner();
  DirScanner(const DirScanner&) = delete;
  DirScanner& operator=(const DirScanner&) = delete;

  // Starts over with a new mask (a path whose name part may hold wildcards);
  // the wide form is the given one or, without it, made from the narrow one.
  void SetScanMask(const char* mask, const char16_t* wideMask = nullptr);
  // The next entry, never "." or ".."; false when the search has ended or
  // failed (then `found.searchError` tells which).
  bool NextFound(FoundFile& found);

 private:
  char mask_[1024];
  char16_t wideMask_[1024];
  bool firstStep_;
  os::FindHandle handle_;
};

// Looks up one file by its exact name: false at once for a name with
// wildcards, false when it does not exist.
bool FindOneFile(const char* name, const char16_t* wide, FoundFile& found);

}  // namespace zeq
