// The destination remembered per script path for the next run.
#include <string>

#include "app/install_actions.h"
#include "app/sfx_settings.h"
#include "base/path.h"
#include "platform/user_settings.h"

namespace zeq {

namespace {
constexpr char kStore[] = "Software\\Ombrel SFX";
}

void RegistryValueName(const char* path, char* out, size_t size) {
  if (size == 0) return;
  size_t i = 0;
  for (; path != nullptr && path[i] != 0 && i + 1 < size; ++i) {
    char c = path[i];
    out[i] = c == ':' || c == '\\' || c == '/' ? '%' : c;
  }
  out[i] = 0;
}

void SaveDestination(const std::string& destination) {
  const SfxSettings& settings = Settings();
  if (!settings.savePath || settings.scriptPath.empty()) return;
  char name[kPathSize];
  RegistryValueName(settings.scriptPath.c_str(), name, sizeof name);
  os::StoreUserSetting(kStore, name, destination.c_str());
}

bool LoadSavedDestination(const std::string& scriptPath, std::string& destination) {
  if (!Settings().savePath) return false;
  char name[kPathSize];
  RegistryValueName(scriptPath.c_str(), name, sizeof name);
  std::string stored;
  // What a 1024-byte path buffer would not hold is not a usable path.
  if (!os::LoadUserSetting(kStore, name, stored) || stored.size() >= kPathSize) return false;
  destination = stored;
  return true;
}

}  // namespace zeq
