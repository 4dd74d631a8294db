/*
 * Wraps one platform file handle together with its names, error reporting and registration in the
 * open-file table. Open and Create both pass through TakeHandle, which closes any previous handle,
 * stores the names (deriving the narrow one from the wide one when needed) and registers the
 * object. Close drops the handle and unregisters, except for a failed close during CloseAllFiles.
 * The destructor deletes a file still marked createdHere. Reads retry once with a smaller size on
 * devices and pipes; writes repeat until the whole block is written or reporting is off.
 */
#include "file/disk_file.h"

#include <cstring>

#include "base/charset.h"
#include "base/error_state.h"
#include "file/open_file_table.h"
#include "file/output_names.h"
#include "platform/fs.h"

namespace zeq {

namespace {

// Devices and pipes may refuse large reads; a failed large read is retried
// once with this size.
constexpr size_t kDeviceReadSize = 20000;
// Largest count one Read passes on, so the count fits the int32_t result.
constexpr size_t kMaxReadSize = 0x7FFFFFFF;

void CopyNarrow(char* to, const char* from) {
  size_t n = std::strlen(from);
  // Cut to 1023 bytes so the terminator always fits.
  if (n >= DiskFile::kNameCapacity) n = DiskFile::kNameCapacity - 1;
  std::memcpy(to, from, n);
  to[n] = '\0';
}

void CopyWide(char16_t* to, const char16_t* from) {
  int n = 0;
  if (from != nullptr) {
    // A null wide name gives an empty string.
    for (; n < DiskFile::kNameCapacity - 1 && from[n] != 0; ++n) to[n] = from[n];
  }
  to[n] = 0;
}

// UTF-8 form of a wide name, cut at a whole character to fit.
void Utf8FromWide(char* to, const char16_t* from) {
  size_t out = 0;
  const size_t room = DiskFile::kNameCapacity - 1;
  for (size_t i = 0; from[i] != 0; ++i) {
    uint32_t c = from[i];
    // A high surrogate followed by a low one is joined: 0xD83D, 0xDE00 give 0x10000 + (0x3D << 10)
    // + 0x200 = 0x1F600. A terminator after a high surrogate is no low surrogate, so the loop
    // stops there.
    if (c >= 0xD800 && c < 0xDC00 && from[i + 1] >= 0xDC00 && from[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (from[i + 1] - 0xDC00);
      ++i;
    }
    uint8_t buf[4];
    size_t n;
    if (c < 0x80) {
      buf[0] = static_cast<uint8_t>(c);
      n = 1;
    } else if (c < 0x800) {
      buf[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
      buf[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      n = 2;
    } else if (c < 0x10000) {
      buf[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
      buf[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      buf[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      n = 3;
    } else {
      buf[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
      buf[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
      buf[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      buf[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      n = 4;
    }
    // A character that does not fit whole ends the name: with 1021 bytes used, a 3-byte character
    // would pass the 1023 of room, so it is left out.
    if (out + n > room) break;
    std::memcpy(to + out, buf, n);
    out += n;
  }
  to[out] = '\0';
}

// Narrow form of a wide name, used when a file is opened by its wide name
// only: the ANSI code page's, so that reports show it and the narrow calls
// find the file; UTF-8 cut to fit when the ANSI form is too long.
void NarrowFromWide(char* to, const char16_t* from) {
  if (!WideToAnsi(from, to, DiskFile::kNameCapacity)) Utf8FromWide(to, from);
}

bool HasWide(const char16_t* wide) {
  return wide != nullptr && wide[0] != 0;
}

}  // namespace

DiskFile::~DiskFile() {
  if (IsOpen()) {
    // Create sets createdHere and Open clears it, so only an unfinished created output is removed.
    if (createdHere) {
      Delete();
    } else {
      Close();
    }
  }
  // A file CloseAll could not close keeps its slot; it must not outlive us.
  UnregisterOpenFile(this);
}

void DiskFile::TakeHandle(os::FileHandle handle, const char* narrow, const char16_t* wide) {
  // Reopening an open object must not leak its previous handle.
  if (IsOpen()) Close();
  handle_ = handle;
  // A new handle has not been pre-allocated.
  preAllocated = false;
  CopyWide(wideName, wide);
  if (narrow != nullptr) {
    // Skips the copy when `narrow` is this object's own `name` field.
    if (narrow != name) CopyNarrow(name, narrow);
  } else if (HasWide(wide)) {
    NarrowFromWide(name, wide);
  } else {
    name[0] = '\0';
  }
  RegisterOpenFile(this);
}

bool DiskFile::Open(const char* narrow, const char16_t* wide, bool update, bool shared) {
  os::OpenFlags flags;
  // Write sharing is granted by this call or by the object's setting.
  flags.shareWrite = shared || shareWrite;
  os::FileHandle handle =
      os::OpenFile(narrow != nullptr ? narrow : "", HasWide(wide) ? wide : nullptr,
                   update ? os::OpenMode::ReadWrite : os::OpenMode::Read, flags);
  // On failure neither the previous handle nor the names change.
  if (handle == os::kNoFile) return false;
  // The names may be our own fields (reopening under the same name).
  char16_t wideCopy[kNameCapacity];
  CopyWide(wideCopy, wide);
  TakeHandle(handle, narrow, wideCopy);
  createdHere = false;
  return true;
}

bool DiskFile::OpenWithReport(const char* narrow, const char16_t* wide) {
  if (Open(narrow, wide)) return true;
  ReportOpenFailure(narrow != nullptr ? narrow : "");
  return false;
}

bool DiskFile::Create(const char* narrow, const char16_t* wide) {
  os::FileHandle handle = os::OpenFile(narrow != nullptr ? narrow : "",
                                       HasWide(wide) ? wide : nullptr, os::OpenMode::Create);
  if (handle == os::kNoFile) return false;
  char16_t wideCopy[kNameCapacity];
  CopyWide(wideCopy, wide);
  TakeHandle(handle, narrow, wideCopy);
  // Marks an unfinished output, which the destructor or CloseAllFiles delete unless the flag is
  // cleared.
  createdHere = true;
  return true;
}

bool DiskFile::CreateWithReport(const char* narrow, const char16_t* wide) {
  if (Create(narrow, wide)) return true;
  RecordExitCode(ExitCode::CreateFailed);
  ReportCreateFailure(narrow != nullptr ? narrow : "");
  return false;
}

bool DiskFile::Close() {
  if (!IsOpen()) return true;
  bool closed = os::CloseFile(handle_);
  // While CloseAll walks the table it decides about slots whose close failed.
  if (closed || !CloseAllRunning()) UnregisterOpenFile(this);
  handle_ = os::kNoFile;
  if (!closed && reportErrors) ReportCloseFailure(name);
  return closed;
}

bool DiskFile::Delete() {
  // With mayDelete off nothing is closed; the file stays open.
  if (!mayDelete) return false;
  bool closed = Close();
  // Removal is tried even when the close failed; true needs both.
  bool deleted = os::RemoveFile(name, HasWide(wideName) ? wideName : nullptr);
  return closed && deleted;
}

int32_t DiskFile::Read(void* buffer, size_t size) {
  if (size > kMaxReadSize) size = kMaxReadSize;
  int64_t got = os::ReadFile(handle_, buffer, size);
  // Only a device or pipe gets the retry, so a refused 1 MiB read from a pipe yields at most 20000
  // bytes.
  if (got < 0 && size > kDeviceReadSize && IsCharDeviceOrPipe()) {
    got = os::ReadFile(handle_, buffer, kDeviceReadSize);
  }
  if (got >= 0) return static_cast<int32_t>(got);
  if (reportErrors) ReportReadFailure(name);
  return -1;
}

uint8_t DiskFile::ReadByte() {
  uint8_t byte = 0;
  // End of file also gives 0, so a 0 byte and the end look alike.
  if (Read(&byte, 1) != 1) return 0;
  return byte;
}

void DiskFile::Write(const void* data, size_t size) {
  if (size == 0) return;
  for (;;) {
    int64_t written = os::WriteFile(handle_, data, size);
    // A partial write counts as a failure.
    if (written == static_cast<int64_t>(size)) return;
    // Without reporting, a failed write is dropped silently.
    if (!reportErrors) return;
    if (!AskRetryAfterWriteFailure(name)) ReportWriteFailure(name);
    // Write the whole block again from where it started.
    if (written > 0) Seek(Tell() - written, SeekOrigin::Start);
  }
}

void DiskFile::Seek(int64_t offset, SeekOrigin origin) {
  if (!IsOpen()) return;
  int64_t position = offset;
  bool ok = true;
  if (origin == SeekOrigin::Current || origin == SeekOrigin::End) {
    // Seek(-10, End) on a 100-byte file goes to 90; a failed Tell or Length stops the seek.
    int64_t base = origin == SeekOrigin::Current ? Tell() : Length();
    if (base < 0) {
      ok = false;
    } else {
      position = base + offset;
    }
  }
  // A resulting negative position is refused and reported.
  if (ok) ok = position >= 0 && os::SeekFile(handle_, position);
  if (!ok && reportErrors) ReportSeekFailure(name);
}

int64_t DiskFile::Tell() {
  int64_t position = os::TellFile(handle_);
  if (position < 0 && reportErrors) ReportSeekFailure(name);
  return position;
}

int64_t DiskFile::Length() {
  int64_t length = os::FileLength(handle_);
  if (length < 0 && reportErrors) ReportSeekFailure(name);
  return length;
}

bool DiskFile::Truncate() {
  return os::TruncateFile(handle_);
}

void DiskFile::PreAllocate(int64_t size) {
  // Seeking to `size` and truncating there gives exactly `size` bytes; a failed seek leaves
  // preAllocated false.
  if (!IsOpen() || size < 0 || !os::SeekFile(handle_, size)) return;
  preAllocated = true;
  Truncate();
  Seek(0, SeekOrigin::Start);
}

void DiskFile::SetTime(const TimeFields* modification, const TimeFields* creation,
                       const TimeFields* access) {
  if (!IsOpen()) return;
  uint64_t m, c, a;
  const uint64_t* mp = FileTimeToSet(modification, m);
  const uint64_t* cp = FileTimeToSet(creation, c);
  const uint64_t* ap = FileTimeToSet(access, a);
  // Nothing to set means no platform call.
  if (mp == nullptr && cp == nullptr && ap == nullptr) return;
  // The platform call takes creation, access and modification in that order.
  os::SetFileTimes(handle_, cp, ap, mp);
}

bool DiskFile::SetAttributes(uint32_t attributes) {
  // Works by name, so a closed file can be changed too.
  return SetAttributesByName(name, wideName, attributes);
}

bool DiskFile::IsCharDeviceOrPipe() const {
  return IsOpen() && os::IsCharacterDeviceOrPipe(handle_);
}

}  // namespace zeq
