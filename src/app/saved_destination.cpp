// The destination remembered per script path for the next run.
#include <cstring>
#include <string>

#include "app/post_actions.h"
#include "app/sfx_settings.h"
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

void SaveDestination(const char* destination) {
  const SfxSettings& settings = Settings();
  if (!settings.savePath || settings.scriptPath.empty() || destination == nullptr) return;
  char name[1024];
  RegistryValueName(settings.scriptPath.c_str(), name, sizeof name);
  os::StoreUserSetting(kStore, name, destination);
}

void LoadSavedDestination(char* path, size_t size) {
  if (!Settings().savePath || path == nullptr || size == 0) return;
  char name[1024];
  RegistryValueName(path, name, sizeof name);
  std::string stored;
  if (!os::LoadUserSetting(kStore, name, stored) || stored.size() >= size) return;
  std::memcpy(path, stored.c_str(), stored.size() + 1);
}

}  // namespace zeq
