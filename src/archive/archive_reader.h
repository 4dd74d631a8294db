// Finds the archive in a file (normally the program's own file), reads and
// checks its main header, and walks its blocks one header at a time.
#pragma once

#include <cstdint>

#include "archive/block_format.h"
#include "archive/header_keys.h"
#include "archive/reader_options.h"
#include "file/disk_file.h"

namespace zeq {

// Headers past this offset from the marker are encrypted when the main header
// says so: the 7-byte marker and the 13-byte main header are not.
inline constexpr uint32_t kPlainPrefixSize = 20;
// The marker is searched in one read of this many bytes after the first 7.
inline constexpr uint32_t kMarkerSearchBuffer = 0x80000;
inline constexpr uint32_t kMarkerSearchRead = kMarkerSearchBuffer - 16;

class ArchiveReader : public DiskFile {
 public:
  // Without options the reader uses its own defaults: an empty password, so
  // encrypted headers are asked for through the current password prompt.
  explicit ArchiveReader(const ReaderOptions* options = nullptr);
  ~ArchiveReader() override;

  // Opens with a report, then recognises the archive refusing a damaged main
  // header; on failure reports the unknown format and closes the file.
  bool OpenArchive(const char* name, const char16_t* wide);
  // Finds the marker and reads the main header; leaves the file after it.
  bool RecognizeArchive(bool allowDamagedMain);
  // RecognizeArchive, or the process ends with Fatal.
  void RequireArchive(bool allowDamagedMain);

  // Reads the header at the current position; returns the header bytes
  // loaded, or 0 at the end of the archive or on a damaged header.
  uint32_t FetchHeader();
  void SkipToNextBlock();
  // Header size of the first block of `type`, or 0 at the end.
  uint32_t FindBlockOfType(uint8_t type);
  // Header size of the first sub-block named exactly `subName`, or 0.
  uint32_t FindSubBlock(const char* subName);
  // Attributes of entries made on systems without Windows attributes.
  void NormalizeAttributes();

  const ReaderOptions* options;
  ReaderOptions ownOptions;
  uint8_t blockSalt[kSaltSize] = {};
  uint8_t markerBytes[kMarkerSize] = {};
  BlockHeader lastHeader;
  int currentType = 0;
  MainHeader mainHeader;
  FileEntry fileEntry;
  FileEntry subEntry;
  EndHeader endHeader;
  int64_t blockStart = 0;
  int64_t nextBlockStart = 0;
  uint32_t startOffset = 0;
  bool volume = false;
  bool solid = false;
  bool hasComment = false;
  bool headersEncrypted = false;
  bool brokenHeader = false;
  uint16_t lastHeaderCheck = 0;

 private:
  void ReportDamagedHeader();

  // The comment look-ahead neither reports nor records header problems: the
  // walk that follows reads the same headers again and reports them once.
  bool lookingAhead_ = false;
  char ownPassword_[128] = {};
  HeaderPasswordKeys ownKeys_;
  // File length seen last by SkipToNextBlock.
  int64_t knownLength_ = 0;
};

}  // namespace zeq
