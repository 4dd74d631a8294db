#include "extract/ntfs_stream.h"

#include "archive/archive_reader.h"
#include "archive/comment_reader.h"
#include "base/charset.h"
#include "base/dir_scan.h"
#include "base/error_state.h"
#include "base/path.h"
#include "base/text.h"
#include "extract/stream_attribute.h"
#include "file/disk_file.h"
#include "platform/file_metadata.h"
#include "platform/fs.h"

namespace zeq {

namespace {

// The stored name must add a stream to the file and nothing else: a
// separator would reach another file, an empty name the file's own data.
bool IsStreamName(const char16_t* units, size_t count) {
  if (count < 2 || units[0] != u':' || units[1] == u':') return false;
  for (size_t i = 0; i < count; ++i) {
    char16_t c = units[i];
    if (c == 0 || c == u'\\' || c == u'/') return false;
  }
  return true;
}

}  // namespace

StreamPathResult FormStreamPath(const char16_t* fileName, const uint8_t* nameBytes,
                                size_t byteCount, char16_t out[kStreamPathCapacity]) {
  size_t length = WideLength(fileName);
  if (length + 2 >= kStreamPathCapacity) return StreamPathResult::TooLong;
  size_t at = 0;
  if (length == 1) {
    out[at++] = u'.';
    out[at++] = u'\\';
  }
  CopyBytes(out + at, fileName, length * sizeof(char16_t));
  at += length;
  size_t units = byteCount / 2;
  if (at + units >= kStreamPathCapacity) return StreamPathResult::TooLong;
  // A zero unit ends the conversion; IsStreamName refuses it before any
  // unit after it is looked at.
  LeBytesToWide(nameBytes, out + at, units);
  if (!IsStreamName(out + at, units)) return StreamPathResult::BadName;
  out[at + units] = 0;
  return StreamPathResult::Formed;
}

void WriteStream(ArchiveReader& reader, const char* name, const char16_t* wide) {
  if (!os::HasNtfsData()) {
    WriteStreamAttribute(reader, name, wide);
    return;
  }
  char16_t fileName[kPathSize];
  if (wide != nullptr) {
    CopyWideN(fileName, wide, kPathSize - 1);
    fileName[kPathSize - 1] = 0;
  } else if (!AnsiToWide(name, fileName, kPathSize)) {
    fileName[0] = 0;
  }
  const std::vector<uint8_t>& stored = reader.subEntry.extraData;
  char16_t path[kStreamPathCapacity];
  if (fileName[0] == 0 ||
      FormStreamPath(fileName, stored.data(), stored.size(), path) != StreamPathResult::Formed) {
    RecordExitCode(ExitCode::DamagedData);
    return;
  }

  FoundFile found;
  const bool exists = FindOneFile(name, wide, found);
  const bool readOnly = exists && (found.attributes & os::kAttrReadOnly) != 0;
  if (readOnly) os::SetAttributes(name, wide, found.attributes & ~os::kAttrReadOnly);

  char narrowPath[kStreamPathCapacity * 3];
  if (!WideToAnsi(path, narrowPath, sizeof narrowPath)) narrowPath[0] = '\0';
  DiskFile stream;
  if (stream.CreateWithReport(narrowPath, path)) {
    if (ReadSubBlockData(reader, nullptr, &stream)) {
      stream.Close();
    } else if (WideLength(path) >= DiskFile::kNameCapacity) {
      // The object keeps a shortened name that must not be deleted: the
      // damaged stream stays, closed.
      stream.createdHere = false;
      stream.Close();
    }
    // Otherwise the unfinished stream goes with the object.
  }

  if (exists) {
    // Writing a stream moves the file's times.
    DiskFile file;
    if (file.Open(name, wide, true, true)) {
      os::SetFileTimes(file.Handle(), &found.rawCreationTime, &found.rawLastAccessTime,
                       &found.rawLastWriteTime);
    }
  }
  if (readOnly) os::SetAttributes(name, wide, found.attributes);
}

}  // namespace zeq
