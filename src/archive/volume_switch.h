// Moving from one volume of a multi-volume archive to the next: the next
// name is formed, the file opened (asking the user when it is not found) and
// checked, and the reader placed at the continuation.
#pragma once

#include <cstddef>

#include "archive/data_pipe.h"

namespace zeq {

class ArchiveReader;

// Asks the user for a volume that was not found. `path` (a buffer of
// `capacity` bytes) holds the name tried; true (OK) retries with what it
// holds then, false (Cancel) gives the volume up as absent.
class NextVolumePrompt {
 public:
  virtual bool AskNextVolume(char* path, size_t capacity) = 0;

 protected:
  ~NextVolumePrompt() = default;
};

// Without a prompt a missing volume is absent at once.
void SetNextVolumePrompt(NextVolumePrompt* prompt);
NextVolumePrompt* CurrentNextVolumePrompt();

// Closes the current volume and opens the next; true when the reader stands
// at the continuation there. False when the volume is absent: the previous
// volume is open again at its old position. `pipe` is null when only the
// walk of headers goes on.
bool SwitchVolume(ArchiveReader& reader, DataPipe* pipe, char commandLetter);

// The switch as the pipe calls it.
class ReaderVolumeSwitch : public VolumeSwitch {
 public:
  bool SwitchVolume(ArchiveReader& reader, DataPipe* pipe, char commandLetter) override {
    return zeq::SwitchVolume(reader, pipe, commandLetter);
  }
};

// One shared instance for every pipe.
VolumeSwitch& DefaultVolumeSwitch();

}  // namespace zeq
