// Times of extracted folders, set once their contents are in place: creating
// (or removing) a file in a folder moves the folder's modification time, so
// the times are kept until the archive is done, or until the process ends
// early, after its unfinished outputs are gone.
#pragma once

#include "base/file_time.h"

namespace zeq {

// Keeps the times given (null: not set) of the folder `name` (and `wide`,
// used when given, as for every other output operation).
void RememberFolderTimes(const char* name, const char16_t* wide, const TimeFields* modification,
                         const TimeFields* creation, const TimeFields* access);

// Sets the kept times, in the order the folders came, and forgets them.
void RestoreFolderTimes();

}  // namespace zeq
