#include "app/archive_phases.h"

#include "app/sfx_settings.h"
#include "base/error_state.h"
#include "crypto/crc32.h"

namespace zeq {

void LoadScript() {
  BuildCrcTable();
  ResetErrorState();
}

void RunExtraction() {
  BuildCrcTable();
  ResetErrorState();
}

}  // namespace zeq
