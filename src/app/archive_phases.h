// The two phases that touch the archive: reading the comment script and
// extracting. Each starts by resetting the error state.
#pragma once

namespace zeq {

// Reads the archive comment of the program's own file into the settings.
void LoadScript();
// Extracts every entry of the program's own file into the current folder.
void RunExtraction();

}  // namespace zeq
