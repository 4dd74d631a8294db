/*
 * Wraps POSIX file descriptors as FileHandle values for the installer's file calls, with errno as
 * the error channel (LastError and SetLastError only read and write it). OpenFile turns an
 * OpenMode into open flags, retries when a signal interrupts it, refuses directories in Read mode,
 * and records every file it creates or truncates with NoteCreatedFile. CloseFile calls
 * ForgetCreatedFile before closing, so the two pair up for each created descriptor. ReadFile and
 * WriteFile loop until the whole count is moved.
 */
#include "platform/file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/created_files.h"
#include "platform/posix/native_name.h"

namespace zeq::os {

// The OpenFlags argument is ignored. The name goes through NativeName, so a non-empty wide name
// wins and backslashes become slashes.
FileHandle OpenFile(const char* name, const char16_t* wide, OpenMode mode, OpenFlags) {
  std::string path = NativeName(name, wide);
  // O_CLOEXEC keeps the descriptor from being inherited by programs started later through exec.
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read:
      flags |= O_RDONLY;
      break;
    case OpenMode::ReadWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::Create:
      // Create truncates an existing file to zero length; CreateNew fails with EEXIST when the
      // name already exists.
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case OpenMode::CreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  // Extracted files must never be written through a link planted in the tree.
  if (mode == OpenMode::Create || mode == OpenMode::CreateNew) flags |= O_NOFOLLOW;
  int fd;
  do {
    // The 0666 mode applies only when the file is created, and the process umask narrows it.
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  // Opening a directory read-only succeeds on POSIX, so the Read mode checks with fstat and fails
  // with errno set to EISDIR.
  if (fd >= 0 && mode == OpenMode::Read) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      errno = EISDIR;
      return kNoFile;
    }
  }
  // Only descriptors that this call created or truncated are noted, and CloseFile forgets each of
  // them again.
  if (fd >= 0 && (mode == OpenMode::Create || mode == OpenMode::CreateNew)) {
    NoteCreatedFile(fd, path.c_str());
  }
  return fd < 0 ? kNoFile : static_cast<FileHandle>(fd);
}

bool CloseFile(FileHandle handle) {
  ForgetCreatedFile(static_cast<int>(handle));
  return ::close(static_cast<int>(handle)) == 0;
}

// Stops early only at end of file, so a result below size means the file ended. For example, size
// 100 with 60 bytes left gives 60. An error after 40 bytes gives 40, and an error before any byte
// gives -1 with errno set.
int64_t ReadFile(FileHandle handle, void* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(static_cast<int>(handle), static_cast<char*>(buffer) + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<int64_t>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

// Loops over short writes. As in ReadFile, an error returns the partial count, or -1 if nothing
// was written.
int64_t WriteFile(FileHandle handle, const void* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n =
        ::write(static_cast<int>(handle), static_cast<const char*>(data) + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<int64_t>(done) : -1;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool SeekFile(FileHandle handle, int64_t position) {
  return ::lseek(static_cast<int>(handle), static_cast<off_t>(position), SEEK_SET) >= 0;
}

int64_t TellFile(FileHandle handle) {
  return static_cast<int64_t>(::lseek(static_cast<int>(handle), 0, SEEK_CUR));
}

int64_t FileLength(FileHandle handle) {
  struct stat st;
  if (fstat(static_cast<int>(handle), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Cuts the file at the current position. For example, writing 10 bytes from offset 0 into a
// 100-byte file and then truncating leaves 10 bytes.
bool TruncateFile(FileHandle handle) {
  off_t pos = ::lseek(static_cast<int>(handle), 0, SEEK_CUR);
  return pos >= 0 && ::ftruncate(static_cast<int>(handle), pos) == 0;
}

bool IsCharacterDeviceOrPipe(FileHandle handle) {
  struct stat st;
  if (fstat(static_cast<int>(handle), &st) != 0) return false;
  // Sockets count as well, so any stream that cannot seek is reported.
  return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

bool RemoveFile(const char* name, const char16_t* wide) {
  return ::unlink(NativeName(name, wide).c_str()) == 0;
}

uint32_t LastError() {
  return static_cast<uint32_t>(errno);
}
void SetLastError(uint32_t value) {
  errno = static_cast<int>(value);
}

}  // namespace zeq::os
