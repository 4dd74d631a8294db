#include "platform/posix/created_files.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "platform/file.h"

namespace zeq::os {

namespace {

// The extraction has one output open at a time; a few more slots cover
// placeholders and tools.
constexpr int kSlots = 16;
constexpr size_t kPathCapacity = 4096;

struct Slot {
  // -1: free. Set last when filled and cleared first when freed, so that a
  // handler never sees a half-written path.
  volatile sig_atomic_t fd = -1;
  char path[kPathCapacity];
};

Slot gSlots[kSlots];

}  // namespace

void NoteCreatedFile(int fd, const char* path) {
  size_t length = strlen(path);
  if (length >= kPathCapacity) return;
  for (Slot& slot : gSlots) {
    if (slot.fd != -1) continue;
    memcpy(slot.path, path, length + 1);
    slot.fd = fd;
    return;
  }
}

void ForgetCreatedFile(int fd) {
  for (Slot& slot : gSlots) {
    if (slot.fd == fd) slot.fd = -1;
  }
}

void RemoveUnfinishedFiles() {
  for (Slot& slot : gSlots) {
    if (slot.fd == -1) continue;
    ::unlink(slot.path);
    slot.fd = -1;
  }
}

}  // namespace zeq::os
