// The program's one way to read and write file contents: archives, volumes,
// output files and streams. Failures are reported through the error state
// unless reporting is switched off; open files are kept in the open-file
// table so that a fatal end can close them and remove unfinished outputs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/file_time.h"
#include "platform/file.h"

namespace zeq {

enum class SeekOrigin : int32_t { Start = 0, Current = 1, End = 2 };

class DiskFile {
 public:
  static constexpr int kNameCapacity = 1024;

  DiskFile() = default;
  // An open file is deleted when it was created here and not finished,
  // otherwise closed.
  virtual ~DiskFile();
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  // Opens an existing file; either name may be null. On failure the stored
  // names stay as they were.
  bool Open(const char* name, const char16_t* wide, bool update = false, bool shared = false);
  // Open for reading; reports "Cannot open %s" on failure.
  bool OpenWithReport(const char* name, const char16_t* wide);
  // Creates or empties a file for reading and writing; marks it createdHere.
  bool Create(const char* name, const char16_t* wide);
  // Create; on failure records CreateFailed and reports "Cannot create %s".
  bool CreateWithReport(const char* name, const char16_t* wide);

  // True when the file was not open or closed cleanly. A failed close of a
  // reporting file ends the process.
  bool Close();
  // Closes and removes the file by its names; false when mayDelete is off.
  bool Delete();

  // Bytes read, 0 at the end of the file, -1 on failure of a non-reporting
  // file (a reporting file ends the process).
  int32_t Read(void* buffer, size_t size);
  // One byte; 0 when nothing could be read.
  uint8_t ReadByte();
  // Writes the whole block; on failure asks whether to retry.
  void Write(const void* data, size_t size);
  // Positions beyond the end are allowed. No effect on a closed file.
  void Seek(int64_t offset, SeekOrigin origin = SeekOrigin::Start);
  int64_t Tell();
  // The position is unchanged afterwards.
  int64_t Length();
  // Ends the file at the current position.
  bool Truncate();
  // Gives the file exactly `size` bytes and moves to its start.
  void PreAllocate(int64_t size);

  // Gives the open file each time that is given and set (year not 0).
  void SetTime(const TimeFields* modification, const TimeFields* creation,
               const TimeFields* access);
  // Sets the attributes by the file's names; the file may be closed.
  bool SetAttributes(uint32_t attributes);

  bool IsOpen() const { return handle_ != os::kNoFile; }
  bool IsCharDeviceOrPipe() const;
  os::FileHandle Handle() const { return handle_; }

  // The file was made by Create and not reopened since: an unfinished output.
  bool createdHere = false;
  // PreAllocate changed the file's size since it was opened: what was not
  // written must be cut off at the end.
  bool preAllocated = false;
  bool mayDelete = true;
  bool reportErrors = true;
  // Open lets others write to the file as well.
  bool shareWrite = false;
  char name[kNameCapacity] = {};
  char16_t wideName[kNameCapacity] = {};

 private:
  void TakeHandle(os::FileHandle handle, const char* narrow, const char16_t* wide);

  os::FileHandle handle_ = os::kNoFile;
};

}  // namespace zeq
