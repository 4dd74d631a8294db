/*
 * Holds the one shared SfxSettings; ResetSettings restores all defaults.
 */
#include "app/sfx_settings.h"

namespace zeq {

namespace {
SfxSettings gSettings;
}

SfxSettings& Settings() {
  return gSettings;
}
void ResetSettings() {
  gSettings = SfxSettings{};
}

}  // namespace zeq
