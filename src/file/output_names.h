// File-system operations by name on extraction outputs: folders, whole
// folder paths, attributes, folder times and deletion. Each takes a narrow
// (ANSI) name and an optional wide one that wins when it is not empty.
#pragma once

#include <cstdint>

#include "base/file_time.h"

namespace zeq {

inline constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;

enum CreateFolderResult : int32_t {
  kFolderCreated = 0,
  kFolderFailed = 1,
  kFolderPathMissing = 2,  // a folder on the way does not exist
};

// Creates one folder and gives it `attributes`. A folder on the way that is
// a link is refused (kFolderFailed): outputs stay inside the destination.
int32_t CreateFolder(const char* name, const char16_t* wide, uint32_t attributes);
// Creates every folder of the path; with `skipLast` the part after the last
// separator is left alone. Reports nothing.
void CreateParentFolders(const char* name, const char16_t* wide, bool skipLast);

bool NameExists(const char* name, const char16_t* wide);
// kInvalidAttributes when nothing has that name.
uint32_t GetAttributesByName(const char* name, const char16_t* wide);
inline bool IsFolderAttribute(uint32_t attributes) {
  return attributes != kInvalidAttributes && (attributes & 0x10) != 0;
}
bool SetAttributesByName(const char* name, const char16_t* wide, uint32_t attributes);
inline bool ClearAttributes(const char* name, const char16_t* wide) {
  return SetAttributesByName(name, wide, 0);
}
bool DeleteByName(const char* name, const char16_t* wide);

// Sets the times given (year not 0) of an existing folder, lifting a
// read-only attribute for the time of the change. Gives up silently. The
// wide name is used when given, as for every other output operation.
void SetFolderTimes(const char* name, const char16_t* wide, const TimeFields* modification,
                    const TimeFields* creation, const TimeFields* access);

// The file time of a record to set, or null when the record is absent, not
// set, or not a valid time.
const uint64_t* FileTimeToSet(const TimeFields* fields, uint64_t& storage);

}  // namespace zeq
