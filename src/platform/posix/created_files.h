// The files created and not yet closed, kept where a signal handler can
// reach them without allocating or locking.
#pragma once

namespace zeq::os {

void NoteCreatedFile(int fd, const char* path);
void ForgetCreatedFile(int fd);

}  // namespace zeq::os
