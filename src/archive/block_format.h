// The on-disk block format of an archive: the marker, the block types, their
// flag bits and the header records the reader fills.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/entry_time.h"

namespace zeq {

inline constexpr uint8_t kArchiveMarker[7] = {'Z', 'e', 'q', '!', 0x1A, 0x07, 0x00};
inline constexpr uint32_t kMarkerSize = 7;
inline constexpr uint32_t kCommonHeaderSize = 7;
// Fixed part of a main header; an old comment or the encryption version follow.
inline constexpr uint32_t kMainHeaderSize = 13;
// Fixed part of a file header or sub-block, without the high size fields.
inline constexpr uint32_t kEntryFixedSize = 32;
inline constexpr uint32_t kSaltSize = 8;
// Encrypted headers are stored in whole cipher units after their salt.
inline constexpr uint32_t kCipherUnit = 16;
// Highest method version this program decodes.
inline constexpr uint8_t kNewestVersion = 36;

struct BlockType {
  static constexpr uint8_t Main = 0x73;
  static constexpr uint8_t File = 0x74;
  static constexpr uint8_t OldComment = 0x75;
  static constexpr uint8_t Authenticity = 0x76;
  static constexpr uint8_t OldAuthenticity = 0x79;
  static constexpr uint8_t Sub = 0x7A;
  static constexpr uint8_t End = 0x7B;
};

// For blocks other than main, file, sub-block and end: a 32-bit data size
// follows the common header and that many bytes follow the header.
inline constexpr uint16_t kHasDataSize = 0x8000;

struct MainFlag {
  static constexpr uint16_t VolumeArchive = 0x0001;
  static constexpr uint16_t OldComment = 0x0002;
  static constexpr uint16_t SolidArchive = 0x0008;
  static constexpr uint16_t NumberBeforeExtension = 0x0010;
  static constexpr uint16_t HeadersEncrypted = 0x0080;
  static constexpr uint16_t HasEncryptVersion = 0x0200;
};

struct EntryFlag {
  static constexpr uint16_t FromPreviousVolume = 0x0001;
  static constexpr uint16_t IntoNextVolume = 0x0002;
  static constexpr uint16_t Encrypted = 0x0004;
  static constexpr uint16_t CommentFollows = 0x0008;
  static constexpr uint16_t SolidEntry = 0x0010;
  static constexpr uint16_t DirectoryMask = 0x00E0;
  static constexpr uint16_t LargeSizes = 0x0100;
  static constexpr uint16_t UnicodeName = 0x0200;
  static constexpr uint16_t HasSalt = 0x0400;
  static constexpr uint16_t HasVersion = 0x0800;
  static constexpr uint16_t HasExtTime = 0x1000;
};

struct EndFlag {
  static constexpr uint16_t MoreVolumes = 0x0001;
  static constexpr uint16_t HasArchiveCrc = 0x0002;
  static constexpr uint16_t ReservedSpace = 0x0004;
  static constexpr uint16_t HasVolumeNumber = 0x0008;
};

// Windows attribute bits as stored in file headers.
inline constexpr uint32_t kAttrReadOnly = 0x01;
inline constexpr uint32_t kAttrVolumeLabel = 0x08;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;

inline constexpr uint8_t kMethodStored = 0x30;
inline constexpr uint8_t kMethodBest = 0x35;

// The stored unpacked size meaning "not recorded" and what it becomes.
inline constexpr uint32_t kUnrecordedSizeLow = 0xFFFFFFFFu;
inline constexpr uint32_t kUnrecordedSizeHigh = 0x7FFFFFFFu;

inline constexpr int kNameCapacity = 1024;  // narrow and wide names, NUL included
inline constexpr uint32_t kMaxNameField = 4095;

struct BlockHeader {
  uint16_t storedCheck = 0;
  uint8_t blockType = 0;
  uint16_t flags = 0;
  uint16_t headerSize = 0;
};

struct MainHeader : BlockHeader {
  uint16_t reserved16 = 0;
  uint32_t reserved32 = 0;
  uint8_t encryptVersion = 0;
};

// A file header (type 0x74) or a sub-block (type 0x7A).
struct FileEntry : BlockHeader {
  uint32_t packedLow = 0;
  uint32_t unpackedLow = 0;
  uint8_t creatorOs = 0;
  uint32_t dataCrc = 0;
  uint32_t dosTime = 0;
  uint8_t needVersion = 0;
  uint8_t method = 0;
  uint16_t nameLength = 0;
  uint32_t attributes = 0;
  uint32_t packedHigh = 0;
  uint32_t unpackedHigh = 0;

  int64_t packedSize = 0;
  int64_t unpackedSize = 0;
  char name[kNameCapacity] = {};          // OEM code page
  char16_t wideName[kNameCapacity] = {};  // empty without a Unicode name
  std::vector<uint8_t> extraData;         // sub-blocks only
  uint8_t salt[kSaltSize] = {};
  TimeFields mtime;
  TimeFields ctime;
  TimeFields atime;
  TimeFields archivedTime;

  bool IsFolder() const { return (flags & EntryFlag::DirectoryMask) == EntryFlag::DirectoryMask; }
  bool Has(uint16_t flag) const { return (flags & flag) != 0; }
};

struct EndHeader : BlockHeader {
  uint32_t archiveCrc = 0;
  uint16_t volumeNumber = 0;
};

}  // namespace zeq
