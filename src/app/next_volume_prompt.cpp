#include "app/next_volume_prompt.h"

#include <string>

#include "base/text.h"

namespace zeq {

bool DialogVolumePrompt::AskNextVolume(char* path, size_t capacity) {
  std::string answer = path;
  if (!dialogs_.AskNextVolume(answer)) return false;
  // A path that does not fit is tried cut short and fails to open.
  if (capacity == 0) return false;
  CopyTextN(path, answer.c_str(), capacity);
  path[capacity - 1] = '\0';
  return true;
}

}  // namespace zeq
