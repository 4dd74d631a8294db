// One extraction command: every archive named in the options is opened and
// walked; each file entry is extracted, decoded without being written, or
// skipped.
#pragma once

#include <string>
#include <vector>

#include <cstdint>

#include "archive/data_pipe.h"
#include "archive/password_prompt.h"
#include "base/file_time.h"
#include "base/path.h"
#include "decode/lz_decoder.h"
#include "extract/extract_options.h"
#include "extract/unix_entries.h"

namespace zeq {

class ArchiveReader;
class DiskFile;
struct FileEntry;

// Asks for the password of an encrypted file; false when the user cancels.
using FilePasswordPrompt = PasswordPrompt;

class ExtractJob : public DataPipe {
 public:
  ExtractJob();
  ~ExtractJob() override;

  void RunCommand(ExtractOptions& options);
  void ExtractOneArchive(ExtractOptions& options);
  void BeginArchive(ExtractOptions& options, ArchiveReader& reader);
  // Handles the block whose header was just read (0: none); false ends the
  // walk of this archive.
  bool ProcessBlock(ExtractOptions& options, ArchiveReader& reader, uint32_t size);
  // Copies a stored entry through the pipe in 64 KiB blocks, writing at most
  // `size` bytes and reading the packed data to its end.
  void CopyStored(int64_t size);

  LzDecoder decoder;
  char archiveName[1024] = {};
  char16_t archiveWideName[1024] = {};
  char password[128] = {};
  bool passwordGiven = false;
  int32_t extractedCount = 0;
  // Files written in full and their bytes, for a summary.
  int32_t writtenFiles = 0;
  int64_t writtenBytes = 0;
  int32_t matchedCount = 0;
  bool exactOnly = true;
  bool lastExtracted = false;
  bool stopAtNextFile = false;
  char destName[1024] = {};
  char16_t destWideName[1024] = {};
  bool passwordCancelled = false;

  // The running program's password prompt; null asks nobody.
  FilePasswordPrompt* passwordPrompt = CurrentPasswordPrompt();

 private:
  // What the steps of one file entry hand on to each other.
  struct EntryWork {
    char name[kPathSize];  // relative output name (ANSI)
    char16_t wideName[kPathSize];
    bool selected = false;
    bool exact = false;
    bool testOnly = false;
    bool extract = false;
    bool skipSolid = false;  // decoded only to keep the solid state
    bool noWrite = false;
    UnixEntry unixEntry;
  };

  bool ProcessFileHeader(ExtractOptions& options, ArchiveReader& reader);
  // The steps of one file entry, in order.
  void TakeEntryName(const ExtractOptions& options, FileEntry& entry, EntryWork& w);
  bool EnsurePassword(const FileEntry& entry, const char* name);
  void FormDestination(const ExtractOptions& options, const FileEntry& entry, const EntryWork& w);
  void ExtractFolder(ExtractOptions& options, const FileEntry& entry, bool testOnly);
  bool OpenOutput(ExtractOptions& options, const FileEntry& entry, DiskFile& out);
  void StartEntryPipe(ArchiveReader& reader, const FileEntry& entry, DiskFile& out,
                      const EntryWork& w);
  void DecodeEntryData(const FileEntry& entry);
  void FinishOutput(const ExtractOptions& options, const FileEntry& entry, DiskFile& out,
                    const EntryWork& w);
  UnixEntries unixEntries_;
  // The target of a link entry as it is decoded.
  uint8_t linkTarget_[UnixEntries::kMaxTarget + 1];
  bool SwitchToNextVolume(ArchiveReader& reader);
};

// 0 when the entry is not selected, else the 1-based number of the first
// mask that selects it; `exact` tells whether that mask is the whole name.
int32_t MatchEntryMasks(const ExtractOptions& options, const FileEntry& entry, bool* exact);

}  // namespace zeq
