#include "archive/archive_reader.h"

#include <cstring>
#include "archive/entry_name.h"
#include "archive/header_buffer.h"
#include "base/dyn_array.h"
#include "base/error_state.h"
#include "base/messages.h"
#include "crypto/password_key.h"

namespace zeq {

namespace {

constexpr char kUnknownName[] = "???";
constexpr char kDamagedSuffix[] = "- ???";
constexpr char kCommentName[] = "CMT";
// Header searches look for a stop request once in this many headers.
constexpr uint32_t kPollInterval = 128;

// Adds a size to a block position; false when the sum does not fit.
bool Advance(int64_t& position, int64_t size) {
  return !__builtin_add_overflow(position, size, &position);
}

void ReadExtTime(HeaderBuffer& h, FileEntry& e) {
  TimeFields* records[4] = {&e.mtime, &e.ctime, &e.atime, &e.archivedTime};
  uint16_t mask = h.GetU16();
  for (int i = 0; i < 4; ++i) {
    uint32_t group = (mask >> ((3 - i) * 4)) & 0xF;
    if ((group & 8) == 0) continue;
    TimeFields& t = *records[i];
    if (i > 0) DosToFields(h.GetU32(), t);
    if ((group & 4) != 0) ++t.second;
    // The stored bytes are the highest ones of a 24-bit fraction.
    uint32_t count = group & 3;
    uint32_t fraction = 0;
    for (uint32_t j = 0; j < count; ++j) fraction |= uint32_t{h.GetByte()} << (8 * (j + 3 - count));
    t.fraction = static_cast<int32_t>(fraction);
  }
}

void FixFileEntry(FileEntry& e) {
  if (e.needVersion < 20 && (e.attributes & kAttrDirectory) != 0) {
    e.flags |= EntryFlag::DirectoryMask;
  }
  if (e.creatorOs >= 6) e.attributes = e.IsFolder() ? kAttrDirectory : kAttrArchive;
  // No lead or trail byte of the supported code pages is '/'.
  for (char* p = e.name; *p != '\0'; ++p) {
    if (*p == '/') *p = '\\';
  }
  for (char16_t* p = e.wideName; *p != 0; ++p) {
    if (*p == u'/') *p = u'\\';
  }
}

void AppendToName(char* name, const char* suffix) {
  size_t have = std::strlen(name);
  size_t add = std::strlen(suffix);
  if (have + add > kNameCapacity - 1) add = kNameCapacity - 1 - have;
  std::memcpy(name + have, suffix, add);
  name[have + add] = '\0';
}

}  // namespace

ArchiveReader::ArchiveReader(const ReaderOptions* givenOptions)
    : options(givenOptions != nullptr ? givenOptions : &ownOptions),
      ownKeys_(ownPassword_, sizeof ownPassword_, CurrentPasswordPrompt()) {
  ownOptions.headerKeys = &ownKeys_;
  // The answer given for encrypted headers opens encrypted comments too.
  ownOptions.password = ownPassword_;
  shareWrite = options->shareWrite;
  mainHeader.blockType = BlockType::Main;
  mainHeader.headerSize = kMainHeaderSize;
}

ArchiveReader::~ArchiveReader() {
  WipeSecret(ownPassword_, sizeof ownPassword_);
}

bool ArchiveReader::OpenArchive(const char* archiveName, const char16_t* wide) {
  if (!OpenWithReport(archiveName, wide)) return false;
  if (RecognizeArchive(false)) return true;
  ReportError(name, LoadMessage(kMsgUnknownFormat));
  Close();
  return false;
}

void ArchiveReader::RequireArchive(bool allowDamagedMain) {
  if (RecognizeArchive(allowDamagedMain)) return;
  ReportError(name, LoadMessage(kMsgUnknownFormat));
  AbortWithCode(ExitCode::Fatal);
}

bool ArchiveReader::RecognizeArchive(bool allowDamagedMain) {
  headersEncrypted = false;
  if (Read(markerBytes, kMarkerSize) != static_cast<int32_t>(kMarkerSize)) return false;
  startOffset = 0;
  if (std::memcmp(markerBytes, kArchiveMarker, kMarkerSize) != 0) {
    // One read after the first bytes: a marker at offsets 1 to 6, or one that
    // does not lie wholly within the bytes read, is not found.
    DynArray<uint8_t> buffer(static_cast<int32_t>(kMarkerSearchBuffer));
    int64_t searchFrom = Tell();
    int32_t got = Read(buffer.Items(), kMarkerSearchRead);
    const uint8_t* begin = buffer.Items();
    const uint8_t* last =
        got >= static_cast<int32_t>(kMarkerSize) ? begin + got - kMarkerSize : nullptr;
    for (const uint8_t* p = begin; last != nullptr && p <= last; ++p) {
      p = static_cast<const uint8_t*>(std::memchr(p, kArchiveMarker[0], last - p + 1));
      if (p == nullptr) break;
      if (std::memcmp(p, kArchiveMarker, kMarkerSize) == 0) {
        startOffset = static_cast<uint32_t>(searchFrom + (p - begin));
        Seek(startOffset);
        Read(markerBytes, kMarkerSize);
        break;
      }
    }
    if (startOffset == 0) return false;
  }

  // A file that ends after the marker, or whose first block is not a main
  // header, has no archive to walk.
  if (FetchHeader() == 0) return false;
  if (currentType != BlockType::Main) {
    ReportError(name, LoadMessage(kMsgArchiveHeaderCorrupt));
    return false;
  }
  SkipToNextBlock();
  if (lastHeaderCheck != mainHeader.storedCheck) {
    ReportError(name, LoadMessage(kMsgArchiveHeaderCorrupt));
    if (!allowDamagedMain) return false;
  }
  volume = (mainHeader.flags & MainFlag::VolumeArchive) != 0;
  solid = (mainHeader.flags & MainFlag::SolidArchive) != 0;
  hasComment = (mainHeader.flags & MainFlag::OldComment) != 0;
  headersEncrypted = (mainHeader.flags & MainFlag::HeadersEncrypted) != 0;
  if (mainHeader.encryptVersion > kNewestVersion) {
    RecordExitCode(ExitCode::Warning);
    return false;
  }

  // Look ahead at the sub-blocks before the first other block for a comment.
  int64_t savedStart = blockStart;
  int64_t savedNext = nextBlockStart;
  int64_t savedPosition = Tell();
  bool savedBroken = brokenHeader;
  lookingAhead_ = true;
  while (FetchHeader() != 0 && currentType == BlockType::Sub) {
    if (std::strcmp(subEntry.name, kCommentName) == 0) hasComment = true;
    SkipToNextBlock();
  }
  lookingAhead_ = false;
  // A closed file (wrong header password) stays broken: nothing reads it again.
  if (IsOpen()) brokenHeader = savedBroken;
  blockStart = savedStart;
  nextBlockStart = savedNext;
  Seek(savedPosition);
  return true;
}

void ArchiveReader::ReportDamagedHeader() {
  brokenHeader = true;
  if (lookingAhead_) return;
  ReportError(name, LoadMessage(kMsgFileHeaderCorrupt), kUnknownName);
  RecordExitCode(ExitCode::DamagedData);
}

uint32_t ArchiveReader::FetchHeader() {
  // The file is closed after a wrong header password.
  if (!IsOpen()) return 0;
  blockStart = Tell();
  HeaderDecryptor* decryptor = nullptr;
  bool encrypted = headersEncrypted && blockStart >= int64_t{startOffset} + kPlainPrefixSize;
  if (encrypted) {
    if (Read(blockSalt, kSaltSize) != static_cast<int32_t>(kSaltSize)) return 0;
    if (options->headerKeys == nullptr) return 0;
    decryptor = options->headerKeys->KeyForHeader(name, blockSalt,
                                                  mainHeader.encryptVersion >= kNewestVersion);
    if (decryptor == nullptr) {
      Close();
      AbortWithCode(ExitCode::Cancelled);
    }
  }

  HeaderBuffer h(*this, decryptor);
  h.Load(kCommonHeaderSize);
  if (h.loaded == 0) {
    // A clean end of the file is the end of the archive; ending before a
    // block that should have been there is not.
    int64_t length = Length();
    if ((blockStart > length || nextBlockStart > length) && !lookingAhead_) {
      ReportError(name, LoadMessage(kMsgUnexpectedEnd));
      RecordExitCode(ExitCode::Warning);
    }
    return 0;
  }

  lastHeader.storedCheck = h.GetU16();
  lastHeader.blockType = h.GetByte();
  lastHeader.flags = h.GetU16();
  lastHeader.headerSize = h.GetU16();
  const uint8_t type = lastHeader.blockType;
  const uint16_t flags = lastHeader.flags;
  if (lastHeader.headerSize < kCommonHeaderSize) {
    ReportDamagedHeader();
    return 0;
  }

  // Old comments: only their fixed part is loaded; for a main header the
  // comment lies beyond its first 13 bytes and is not covered by the check.
  bool fixedPartOnly =
      type == BlockType::OldComment || (type == BlockType::Main && (flags & MainFlag::OldComment));
  h.Load(fixedPartOnly ? kMainHeaderSize - kCommonHeaderSize
                       : lastHeader.headerSize - kCommonHeaderSize);

  nextBlockStart = blockStart + lastHeader.headerSize;
  bool sizeValid = true;

  switch (type) {
    case BlockType::Main: {
      static_cast<BlockHeader&>(mainHeader) = lastHeader;
      mainHeader.reserved16 = h.GetU16();
      mainHeader.reserved32 = h.GetU32();
      mainHeader.encryptVersion = 0;
      // With an old comment the byte would be the comment's first byte.
      if ((flags & MainFlag::HasEncryptVersion) && !(flags & MainFlag::OldComment)) {
        mainHeader.encryptVersion = h.GetByte();
      }
      break;
    }
    case BlockType::File:
    case BlockType::Sub: {
      FileEntry& e = type == BlockType::File ? fileEntry : subEntry;
      static_cast<BlockHeader&>(e) = lastHeader;
      e.packedLow = h.GetU32();
      e.unpackedLow = h.GetU32();
      e.creatorOs = h.GetByte();
      e.dataCrc = h.GetU32();
      e.dosTime = h.GetU32();
      e.needVersion = h.GetByte();
      e.method = h.GetByte();
      e.nameLength = h.GetU16();
      e.attributes = h.GetU32();
      if (e.Has(EntryFlag::LargeSizes)) {
        e.packedHigh = h.GetU32();
        e.unpackedHigh = h.GetU32();
      } else {
        e.packedHigh = 0;
        e.unpackedHigh = 0;
        if (e.unpackedLow == kUnrecordedSizeLow) {
          e.unpackedLow = 0;
          e.unpackedHigh = kUnrecordedSizeHigh;
        }
      }
      e.packedSize = static_cast<int64_t>((uint64_t{e.packedHigh} << 32) | e.packedLow);
      e.unpackedSize = static_cast<int64_t>((uint64_t{e.unpackedHigh} << 32) | e.unpackedLow);

      uint8_t field[kMaxNameField];
      uint32_t taken = e.nameLength < kMaxNameField ? e.nameLength : kMaxNameField;
      h.GetBytes(field, taken);
      // Later fields follow the whole name, however much of it is kept.
      h.Skip(e.nameLength - taken);
      uint32_t kept = taken < kNameCapacity - 1 ? taken : kNameCapacity - 1;
      std::memcpy(e.name, field, kept);
      e.name[kept] = '\0';
      e.wideName[0] = 0;

      if (type == BlockType::Sub) {
        // The bytes between the name and the salt; the high size fields,
        // when present, are not part of them.
        int32_t count = static_cast<int32_t>(lastHeader.headerSize) -
                        static_cast<int32_t>(h.readPos) -
                        (e.Has(EntryFlag::HasSalt) ? static_cast<int32_t>(kSaltSize) : 0);
        if (count > 0) {
          e.extraData.resize(static_cast<size_t>(count));
          h.GetBytes(e.extraData.data(), static_cast<uint32_t>(count));
        }
      } else {
        DecodeEntryName(e, field, taken);
        FixFileEntry(e);
      }
      if (e.Has(EntryFlag::HasSalt)) h.GetBytes(e.salt, kSaltSize);
      e.mtime = TimeFields{};
      DosToFields(e.dosTime, e.mtime);
      e.ctime = TimeFields{};
      e.atime = TimeFields{};
      e.archivedTime = TimeFields{};
      if (e.Has(EntryFlag::HasExtTime)) ReadExtTime(h, e);

      // A negative size would walk backwards through the archive.
      sizeValid = e.packedSize >= 0 && Advance(nextBlockStart, e.packedSize);

      if (h.HeaderCheck(e.Has(EntryFlag::CommentFollows)) != e.storedCheck) {
        // A damaged sub-block must no longer be found by its name.
        if (type == BlockType::Sub) AppendToName(e.name, kDamagedSuffix);
        brokenHeader = true;
        if (!lookingAhead_) {
          RecordExitCode(ExitCode::Warning);
          char shown[kNameCapacity];
          ShownEntryName(e.name, shown, sizeof shown);
          ReportError(name, LoadMessage(kMsgFileHeaderCorrupt), shown);
        }
      }
      break;
    }
    case BlockType::End: {
      static_cast<BlockHeader&>(endHeader) = lastHeader;
      endHeader.archiveCrc = (flags & EndFlag::HasArchiveCrc) ? h.GetU32() : 0;
      endHeader.volumeNumber = (flags & EndFlag::HasVolumeNumber) ? h.GetU16() : 0;
      break;
    }
    default:
      if (flags & kHasDataSize) nextBlockStart += h.GetU32();
      break;
  }

  lastHeaderCheck = h.HeaderCheck(false);
  currentType = type;

  if (encrypted) {
    uint32_t padded = (lastHeader.headerSize + kCipherUnit - 1) / kCipherUnit * kCipherUnit;
    sizeValid = sizeValid && Advance(nextBlockStart, kSaltSize + padded - lastHeader.headerSize);
    if (lastHeaderCheck != lastHeader.storedCheck) {
      // An end block with reserved space may end in plain zeros instead.
      bool zeroEnd = false;
      if (type == BlockType::End && (flags & EndFlag::ReservedSpace)) {
        int64_t here = Tell();
        uint8_t tail[7] = {1};
        if (here >= 7) {
          Seek(here - 7);
          zeroEnd = Read(tail, sizeof tail) == 7;
          for (uint8_t b : tail) zeroEnd = zeroEnd && b == 0;
          Seek(here);
        }
      }
      if (!zeroEnd) {
        ReportError(name, LoadMessage(kMsgEncryptedCrcFailed), name);
        Close();
        brokenHeader = true;
        RecordExitCode(ExitCode::DamagedData);
        return 0;
      }
    }
  }

  if (!sizeValid || nextBlockStart <= blockStart) {
    ReportDamagedHeader();
    return 0;
  }
  return h.loaded;
}

void ArchiveReader::SkipToNextBlock() {
  // A damaged size can point further than the system can seek; any position
  // past the end reads as the end, and the next header read still sees
  // nextBlockStart beyond the end and reports it.
  // The length is asked again only for targets beyond the one last seen, so
  // an archive that grows while it is read is still followed.
  int64_t target = nextBlockStart;
  if (IsOpen() && target > knownLength_) {
    int64_t length = Length();
    if (length >= 0) knownLength_ = length;
    if (target > knownLength_) target = knownLength_;
  }
  Seek(target, SeekOrigin::Start);
}

uint32_t ArchiveReader::FindBlockOfType(uint8_t type) {
  for (uint32_t count = 1;; ++count) {
    uint32_t size = FetchHeader();
    if (size == 0) return 0;
    if (type != BlockType::End && currentType == BlockType::End) return 0;
    if (count % kPollInterval == 0) PollUserBreak();
    if (currentType == type) return size;
    SkipToNextBlock();
  }
}

uint32_t ArchiveReader::FindSubBlock(const char* subName) {
  for (;;) {
    uint32_t size = FetchHeader();
    if (size == 0 || currentType == BlockType::End) return 0;
    if (currentType == BlockType::Sub && std::strcmp(subEntry.name, subName) == 0) return size;
    SkipToNextBlock();
  }
}

void ArchiveReader::NormalizeAttributes() {
  if (fileEntry.creatorOs >= 3) {
    fileEntry.attributes = fileEntry.IsFolder() ? kAttrDirectory : kAttrArchive;
  }
}

}  // namespace zeq
