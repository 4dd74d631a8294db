// The next-volume question of the volume switch, put by the dialogs.
#pragma once

#include "app/dialogs.h"
#include "archive/volume_switch.h"

namespace zeq {

class DialogVolumePrompt : public NextVolumePrompt {
 public:
  explicit DialogVolumePrompt(Dialogs& dialogs) : dialogs_(dialogs) {}
  bool AskNextVolume(char* path, size_t capacity) override;

 private:
  Dialogs& dialogs_;
};

}  // namespace zeq
