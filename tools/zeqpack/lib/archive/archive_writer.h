// Writes archives block by block: marker, main header, file headers,
// sub-blocks, blocks of any other type and the end header, each field
// settable. Check values are computed unless a header is told to carry a
// wrong one; raw overrides make damaged headers for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/block_format.h"

namespace zeq {

// Overrides that make a header damaged on purpose.
struct HeaderTweaks {
  std::optional<uint16_t> headerSize;  // stored instead of the real size
  std::optional<uint16_t> check;       // stored instead of the computed check
  bool corruptCheck = false;           // store the computed check inverted
};

struct MainHeaderSpec {
  uint16_t flags = 0;
  uint16_t reserved16 = 0;
  uint32_t reserved32 = 0;
  uint8_t encryptVersion = 0;       // stored with HasEncryptVersion
  std::vector<uint8_t> oldComment;  // stored after the fixed part with OldComment
  HeaderTweaks tweaks;
};

// One record of the extended time: mtime, ctime, atime, archivedTime.
struct ExtTimeRecord {
  bool present = false;
  uint32_t dosTime = 0;  // not stored for mtime (it keeps the header's time)
  bool extraSecond = false;
  uint8_t fractionBytes = 0;  // 0..3 highest bytes of the 24-bit fraction
  uint32_t fraction = 0;      // units of 100 ns, below 2^24
};

struct ExtTimeSpec {
  ExtTimeRecord records[4];
};

// The mask and records as stored after the salt.
std::vector<uint8_t> BuildExtTime(const ExtTimeSpec& spec);

// A file header (type 0x74) or a sub-block (type 0x7A). Optional parts are
// stored when their flag is set: high sizes (LargeSizes), salt (HasSalt),
// extended time (HasExtTime).
struct EntrySpec {
  uint8_t type = BlockType::File;
  uint16_t flags = 0;
  std::optional<uint64_t> packedSize;  // default: the size of `data`
  uint64_t unpackedSize = 0;           // 0xFFFFFFFF without LargeSizes: not recorded
  uint8_t creatorOs = 2;
  uint32_t dataCrc = 0;
  uint32_t dosTime = 0;
  uint8_t needVersion = 29;
  uint8_t method = kMethodStored;
  std::string name;                    // the raw name field
  std::optional<uint16_t> nameLength;  // stored instead of the field's size
  uint32_t attributes = kAttrArchive;
  std::vector<uint8_t> extraData;  // sub-block data between name and salt
  uint8_t salt[kSaltSize] = {};
  std::vector<uint8_t> extTime;   // raw extended time (see BuildExtTime)
  std::vector<uint8_t> trailing;  // after the fields, e.g. with CommentFollows
  std::vector<uint8_t> data;      // packed data after the header
  HeaderTweaks tweaks;
};

// A block of any other type. With kHasDataSize the data size (default: the
// size of `data`) is stored right after the common header.
struct BlockSpec {
  uint8_t type = 0;
  uint16_t flags = 0;
  std::optional<uint32_t> dataSize;
  std::vector<uint8_t> body;  // header bytes after the common part (and data size)
  std::vector<uint8_t> data;  // bytes after the header
  HeaderTweaks tweaks;
};

struct EndSpec {
  uint16_t flags = 0;
  uint32_t archiveCrc = 0;    // stored with HasArchiveCrc
  uint16_t volumeNumber = 0;  // stored with HasVolumeNumber
  HeaderTweaks tweaks;
};

// Encrypts headers written after it is installed: each header is stored as
// its salt followed by the header padded to whole cipher units.
class HeaderEncryptor {
 public:
  virtual void NextSalt(uint8_t salt[kSaltSize]) = 0;
  virtual void EncryptUnits(const uint8_t salt[kSaltSize], uint8_t* data, size_t size) = 0;

 protected:
  ~HeaderEncryptor() = default;
};

class ArchiveWriter {
 public:
  // Raw bytes: a module in front of the archive, filler, damage.
  void AddBytes(const void* data, size_t size);
  void AddBytes(const std::vector<uint8_t>& data) { AddBytes(data.data(), data.size()); }
  void AddMarker();
  void AddMainHeader(const MainHeaderSpec& spec);
  void AddEntry(const EntrySpec& spec);
  void AddBlock(const BlockSpec& spec);
  void AddEnd(const EndSpec& spec);
  // Null stops encrypting.
  void SetHeaderEncryptor(HeaderEncryptor* encryptor) { encryptor_ = encryptor; }

  const std::vector<uint8_t>& Bytes() const { return out_; }
  size_t Size() const { return out_.size(); }
  bool WriteToFile(const std::string& path) const;

 private:
  // Stores the size and check into `header` (checked over bytes 2 ..
  // checkedEnd) and appends it, encrypted when an encryptor is installed.
  void EmitHeader(std::vector<uint8_t>& header, size_t checkedEnd, const HeaderTweaks& tweaks);

  std::vector<uint8_t> out_;
  HeaderEncryptor* encryptor_ = nullptr;
};

}  // namespace zeq
