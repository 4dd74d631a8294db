// The one channel an entry's bytes pass through on extraction: packed bytes
// from the archive file (across volumes, decrypted), unpacked bytes to the
// output file or to memory, with byte counts, CRC-32s, progress and stop
// checks on the way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/aes.h"
#include "decode/packed_stream.h"

namespace zeq {

class ArchiveReader;
class DiskFile;
struct BlockHeader;
class DataPipe;

// Opens the next volume when an entry continues there and positions the
// pipe at the entry's next part (packedLeft, continuesInNextVolume,
// volumeSize, packedRead = 0, partCrc = 0xFFFFFFFF). The pipe is null when
// only the walk of headers goes on.
class VolumeSwitch {
 public:
  virtual bool SwitchVolume(ArchiveReader& archive, DataPipe* pipe, char commandLetter) = 0;

 protected:
  ~VolumeSwitch() = default;
};

class DataPipe : public PackedSource, public UnpackedSink {
 public:
  DataPipe() {
    AesBuildTables();
    ResetPipe();
  }
  virtual ~DataPipe() = default;
  DataPipe(const DataPipe&) = delete;
  DataPipe& operator=(const DataPipe&) = delete;

  void ResetPipe();
  // Each non-null argument replaces its end.
  void SetPipeEnds(ArchiveReader* archiveEnd, DiskFile* outputEnd);
  void SetMemoryOutput(uint8_t* buffer, uint32_t capacity);

  // Up to `count` packed bytes of the current entry; 0 once they are used
  // up, -1 on failure. The buffer has room for `count` rounded up to 16.
  int32_t ReadPacked(uint8_t* buffer, int32_t count) override;
  void WriteUnpacked(const uint8_t* data, size_t size) override;

  ArchiveReader* archive;
  DiskFile* output;
  int64_t packedLeft;
  bool continuesInNextVolume;
  bool volumeSwitchFailed;
  char commandLetter;
  // When set, this header's flags decide whether packed bytes are CRC'd.
  const BlockHeader* headerOverride;
  // 0: packed bytes are used as read; otherwise `decryptor` decrypts them
  // (set up by SetPipeDecryption).
  int32_t decryptVersion;
  AesDecryptor decryptor;
  // Consulted when an entry part that continues has been read to its end.
  VolumeSwitch* volumeSwitch;
  bool memoryOutput;
  uint8_t* memoryPos;
  uint32_t memorySpace;
  bool noWrite;
  bool noUnpackedCrc;
  bool reportsProgress;
  int64_t volumeSize;
  int64_t packedRead;
  int64_t unpackedWritten;
  uint32_t unpackedCrc;
  uint32_t partCrc;

 private:
  void ReportProgress();
};

}  // namespace zeq
