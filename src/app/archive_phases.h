// The two phases that touch the archive: reading the comment script and
// extracting. Each starts by resetting the error state.
#pragma once

#include <cstdint>

namespace zeq {

// What the last extraction wrote: whole files and their bytes.
struct ExtractionTotals {
  int32_t files = 0;
  int64_t bytes = 0;
};
const ExtractionTotals& LastExtractionTotals();

// Reads the archive comment of the program's own file into the settings.
void LoadScript();
// Extracts every entry of the program's own file into the current folder.
void RunExtraction();

}  // namespace zeq
