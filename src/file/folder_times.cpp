/*
 * Keeps a list of folder times in gKept and sets them later. RememberFolderTimes copies each given
 * time, so the caller's values need not outlive the call. RestoreFolderTimes applies them in the
 * order they came and empties the list. The abort cleanup calls it too.
 */
#include "file/folder_times.h"

#include <string>
#include <vector>

#include "file/open_file_table.h"
#include "file/output_names.h"

namespace zeq {

namespace {

struct KeptTimes {
  std::string name;
  std::u16string wide;
  TimeFields times[3];  // modification, creation, access
  bool set[3];
};

std::vector<KeptTimes> gKept;

}  // namespace

void RememberFolderTimes(const char* name, const char16_t* wide, const TimeFields* modification,
                         const TimeFields* creation, const TimeFields* access) {
  // An early end must still set them: the abort path learns of them now.
  InstallAbortCleanup();
  KeptTimes k{name, wide != nullptr ? std::u16string(wide) : std::u16string(), {}, {}};
  const TimeFields* given[3] = {modification, creation, access};
  for (int i = 0; i < 3; ++i) {
    k.set[i] = given[i] != nullptr;
    // Only times given are copied; the rest stay unset.
    if (k.set[i]) k.times[i] = *given[i];
  }
  gKept.push_back(std::move(k));
}

void RestoreFolderTimes() {
  for (const KeptTimes& k : gKept) {
    auto at = [&k](int i) { return k.set[i] ? &k.times[i] : nullptr; };
    // A folder kept without a wide name passes "" rather than null.
    SetFolderTimes(k.name.c_str(), k.wide.c_str(), at(0), at(1), at(2));
  }
  // Emptied so that a later call, from the end of the archive or the abort path, does not set them
  // again.
  gKept.clear();
}

}  // namespace zeq
