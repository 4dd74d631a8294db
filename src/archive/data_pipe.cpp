/*
 * Implements both ends of the pipe. ReadPacked takes an entry's packed bytes from the archive,
 * moves to the next volume through volumeSwitch when a part ends and continuesInNextVolume is set,
 * keeps a CRC of split parts and decrypts what it read. WriteUnpacked sends decoded bytes to
 * memory or to the output file, counting them and updating their CRC. ResetPipe sets every field,
 * including both 0xFFFFFFFF CRC seeds, so it comes before SetPipeEnds and SetMemoryOutput choose
 * the ends.
 */
#include "archive/data_pipe.h"

#include <cstring>

#include "archive/archive_reader.h"
#include "base/error_state.h"
#include "base/message_log.h"
#include "crypto/crc32.h"

namespace zeq {

namespace {

constexpr uint32_t kCipherBlock = 16;

}  // namespace

void DataPipe::ResetPipe() {
  archive = nullptr;
  output = nullptr;
  packedLeft = 0;
  continuesInNextVolume = false;
  volumeSwitchFailed = false;
  commandLetter = 0;
  headerOverride = nullptr;
  decryptVersion = 0;
  volumeSwitch = nullptr;
  memoryOutput = false;
  memoryPos = nullptr;
  memorySpace = 0;
  noWrite = false;
  noUnpackedCrc = false;
  reportsProgress = true;
  volumeSize = 0;
  packedRead = 0;
  unpackedWritten = 0;
  unpackedCrc = 0xFFFFFFFFu;
  partCrc = 0xFFFFFFFFu;
}

void DataPipe::SetPipeEnds(ArchiveReader* archiveEnd, DiskFile* outputEnd) {
  if (archiveEnd != nullptr) archive = archiveEnd;
  if (outputEnd != nullptr) output = outputEnd;
}

void DataPipe::SetMemoryOutput(uint8_t* buffer, uint32_t capacity) {
  memoryOutput = true;
  memoryPos = buffer;
  memorySpace = capacity;
}

int32_t DataPipe::ReadPacked(uint8_t* buffer, int32_t count) {
  int32_t total = 0;
  int32_t last = 0;
  uint8_t* cursor = buffer;
  while (count > 0) {
    // Asks for at most what is left of the current part, and a negative packedLeft asks for
    // nothing: with packedLeft 10 and count 64, 10 bytes are read.
    int32_t n = packedLeft < count ? static_cast<int32_t>(packedLeft < 0 ? 0 : packedLeft) : count;
    if (archive == nullptr || !archive->IsOpen()) return -1;
    last = archive->Read(cursor, static_cast<size_t>(n));
    const BlockHeader& deciding = headerOverride != nullptr
                                      ? *headerOverride
                                      : static_cast<const BlockHeader&>(archive->fileEntry);
    // Only the bytes actually read of a short (truncated) part are CRC'd.
    if ((deciding.flags & EntryFlag::IntoNextVolume) != 0 && last > 0) {
      partCrc = UpdateCrc32(partCrc, cursor, static_cast<size_t>(last));
    }
    if (last < 0) break;
    packedRead += last;
    cursor += last;
    total += last;
    count -= last;
    packedLeft -= last;
    // A short read ends the loop, and so does a finished part with no continuation; only a part
    // read to its end that continues goes on to the next volume.
    if (packedLeft != 0 || !continuesInNextVolume) break;
    if (volumeSwitch == nullptr || !volumeSwitch->SwitchVolume(*archive, this, commandLetter)) {
      volumeSwitchFailed = true;
      return -1;
    }
  }
  if (archive != nullptr) ReportProgress();
  if (last != -1) {
    last = total;
    if (decryptVersion != 0 && total > 0) {
      // Decryption works on whole 16-byte units, so 20 bytes read become 2 units (32 bytes); this
      // is why the buffer must reach count rounded up to 16.
      uint32_t units = (static_cast<uint32_t>(total) + kCipherBlock - 1) / kCipherBlock;
      AesDecryptInPlace(decryptor, buffer, units * kCipherBlock);
    }
  }
  PollUserBreak();
  return last;
}

void DataPipe::ReportProgress() {
  if (!reportsProgress || archive == nullptr) return;
  ProgressHook(volumeSize, archive->blockStart + packedRead);
}

void DataPipe::WriteUnpacked(const uint8_t* data, size_t size) {
  if (memoryOutput) {
    // A write larger than the space left is not copied, but it still counts in unpackedWritten and
    // in the CRC.
    if (size <= memorySpace) {
      std::memcpy(memoryPos, data, size);
      memoryPos += size;
      memorySpace -= static_cast<uint32_t>(size);
    }
  } else if (!noWrite && output != nullptr) {
    output->Write(data, size);
  }
  unpackedWritten += static_cast<int64_t>(size);
  if (!noUnpackedCrc) unpackedCrc = UpdateCrc32(unpackedCrc, data, size);
  PollUserBreak();
}

}  // namespace zeq
