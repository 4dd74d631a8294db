/*
 * Splits a finished archive file into volumes of a fixed size by reading it once from the start
 * and writing through a VolumeWriter. Run copies the leading module and the marker, rewrites the
 * main header's flags for a volume set, then walks the blocks. File entries go through SplitEntry,
 * which cuts their packed data into parts with a header in each volume; every other block is
 * copied whole. Each volume keeps room for the end block that NextVolume writes before opening the
 * next name. Every later volume starts with the marker and the rewritten main header. On failure
 * the first error is kept and SplitIntoVolumes abandons the writer.
 */
#include "zeqpack/lib/volumes/volume_splitter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/block_format.h"
#include "archive/volume_names.h"
#include "base/byte_order.h"
#include "base/path.h"
#include "crypto/crc32.h"

namespace zeq {

namespace {

// Size of the copy buffer; larger data is moved in pieces of this size.
constexpr size_t kCopyBlock = 1 << 20;
// Every volume keeps room for the end block that closes it.
constexpr uint64_t kEndBlockSize = kCommonHeaderSize;
// Offsets in a file header.
constexpr size_t kFlagsAt = 3;
// Packed size low and high 32 bits (the high half only with LargeSizes) and the data CRC.
constexpr size_t kPackedLowAt = 7;
constexpr size_t kDataCrcAt = 16;
constexpr size_t kPackedHighAt = 32;

// The low 16 bits of the inverted CRC-32 over bytes 2..end, which leaves out the two bytes that
// hold the check itself.
uint16_t HeaderCheck(const std::vector<uint8_t>& header, size_t end) {
  return static_cast<uint16_t>(~UpdateCrc32(0xFFFFFFFFu, header.data() + 2, end - 2) & 0xFFFF);
}

// Must follow the last change to a header; a byte edited afterwards no longer matches the stored
// check.
void Seal(std::vector<uint8_t>& header, size_t checkedEnd) {
  StoreLe16(header.data(), HeaderCheck(header, checkedEnd));
}

class Splitter {
 public:
  Splitter(std::FILE* in, const std::string& name, const VolumeSplit& split, VolumeWriter& writer)
      : in_(in), name_(name), split_(split), writer_(writer), buffer_(kCopyBlock) {}

  bool Run(uint64_t archiveStart);
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& message) {
    // Keeps the first message, so a later failure on the way back out does not replace the cause.
    if (error_.empty()) error_ = message;
    return false;
  }
  bool Read(void* data, size_t size) {
    if (std::fread(data, 1, size, in_) == size) return true;
    return Fail("the archive to split ends early");
  }
  bool Write(const void* data, size_t size) {
    return writer_.Write(data, size) || Fail(writer_.LastError());
  }
  // Copies `size` bytes from the source; the CRC-32 of them into `crc`.
  bool Copy(uint64_t size, uint32_t* crc);
  // Free bytes in the current volume once the end block is reserved, 0 when full. Example:
  // volumeSize 1000, 900 written and an end block of E bytes leave 100 - E.
  uint64_t Space() const {
    uint64_t used = writer_.Written() + kEndBlockSize;
    return used < split_.volumeSize ? split_.volumeSize - used : 0;
  }
  // Ends the current volume with an end block that announces the next and
  // starts the next with the marker and main header.
  bool NextVolume();
  bool StartVolume(const std::vector<uint8_t>& lead);
  bool SplitEntry(std::vector<uint8_t>& header, uint64_t packed);

  std::FILE* in_;
  std::string name_;
  VolumeSplit split_;
  VolumeWriter& writer_;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> volumeLead_;  // marker and main header of every volume
  std::string volumeName_;
  // Bytes of a volume before its first block.
  uint64_t leadSize_ = 0;
  std::string error_;
};

bool Splitter::Copy(uint64_t size, uint32_t* crc) {
  while (size > 0) {
    size_t n = size < buffer_.size() ? static_cast<size_t>(size) : buffer_.size();
    if (!Read(buffer_.data(), n)) return false;
    if (crc != nullptr) *crc = UpdateCrc32(*crc, buffer_.data(), n);
    if (!Write(buffer_.data(), n)) return false;
    size -= n;
  }
  return true;
}

bool Splitter::StartVolume(const std::vector<uint8_t>& lead) {
  // leadSize_ is taken after the lead is written, so Written() == leadSize_ later means the volume
  // holds no block yet.
  if (!writer_.BeginVolume(volumeName_)) return Fail(writer_.LastError());
  if (!Write(lead.data(), lead.size())) return false;
  leadSize_ = writer_.Written();
  return true;
}

bool Splitter::NextVolume() {
  // A bare common header with type End, the MoreVolumes flag and its own size, sealed.
  std::vector<uint8_t> end(kEndBlockSize, 0);
  end[2] = BlockType::End;
  StoreLe16(end.data() + 3, EndFlag::MoreVolumes);
  StoreLe16(end.data() + 5, kEndBlockSize);
  Seal(end, end.size());
  if (!Write(end.data(), end.size())) return false;
  if (!writer_.EndVolume()) return Fail(writer_.LastError());
  char next[kPathSize];
  // MakeNextVolumeName works in a fixed char buffer; a name that would not fit with its terminator
  // is refused.
  if (volumeName_.size() >= sizeof next) return Fail("volume name too long");
  std::memcpy(next, volumeName_.c_str(), volumeName_.size() + 1);
  MakeNextVolumeName(next, split_.oldStyleNames, sizeof next);
  // An unchanged name means no next name could be made; it is treated as a failure, not reused.
  if (volumeName_ == next) return Fail("no name for the volume after " + volumeName_);
  volumeName_ = next;
  return StartVolume(volumeLead_);
}

bool Splitter::SplitEntry(std::vector<uint8_t>& header, uint64_t packed) {
  const uint16_t flags = LoadLe16(header.data() + kFlagsAt);
  const uint32_t dataCrc = LoadLe32(header.data() + kDataCrcAt);
  const bool large = (flags & EntryFlag::LargeSizes) != 0;
  const size_t headerSize = header.size();
  uint64_t left = packed;
  // Each pass writes one part: the header carrying that part's flags and packed size, then as many
  // data bytes as the volume holds.
  for (bool first = true;; first = false) {
    const uint64_t space = Space();
    // A header that would end a volume with none of its data moves on.
    const bool fits = left == 0 ? space >= headerSize : space > headerSize;
    if (!fits) {
      // Moving on from a volume that is still empty cannot help, so this stops the loop instead of
      // opening volumes without end.
      if (writer_.Written() == leadSize_) {
        return Fail("volumes of this size cannot hold an entry header and data");
      }
      if (!NextVolume()) return false;
      continue;
    }
    // Example: 100 bytes of space, a 40-byte header and 200 bytes left give a continuing part of
    // 60; the next volume takes the other 140 if it has room.
    const uint64_t room = space - headerSize;
    const uint64_t part = left < room ? left : room;
    const bool last = part == left;
    uint16_t partFlags = flags;
    if (!first) partFlags |= EntryFlag::FromPreviousVolume;
    if (!last) partFlags |= EntryFlag::IntoNextVolume;
    StoreLe16(header.data() + kFlagsAt, partFlags);
    StoreLe32(header.data() + kPackedLowAt, static_cast<uint32_t>(part));
    if (large) StoreLe32(header.data() + kPackedHighAt, static_cast<uint32_t>(part >> 32));
    // Restored on each pass because a continuing part overwrote this field with its own CRC.
    StoreLe32(header.data() + kDataCrcAt, dataCrc);
    Seal(header, headerSize);
    const uint64_t headerAt = writer_.Written();
    if (!Write(header.data(), header.size())) return false;
    uint32_t crc = 0xFFFFFFFFu;
    // Only a continuing part needs its own CRC; the last part keeps the CRC of the whole data.
    if (!Copy(part, last ? nullptr : &crc)) return false;
    if (last) return true;
    // A part that continues carries the CRC of its own packed data.
    StoreLe32(header.data() + kDataCrcAt, ~crc);
    Seal(header, headerSize);
    // The header went out before its data was read, so the part's CRC is patched in at the
    // recorded offset.
    if (!writer_.Patch(headerAt, header.data(), header.size())) return Fail(writer_.LastError());
    left -= part;
    if (!NextVolume()) return false;
  }
}

bool Splitter::Run(uint64_t archiveStart) {
  // The installer's module and the marker lead the first volume only.
  std::vector<uint8_t> lead(archiveStart + kMarkerSize);
  if (!Read(lead.data(), lead.size())) return false;
  if (std::memcmp(lead.data() + archiveStart, kArchiveMarker, kMarkerSize) != 0) {
    return Fail("no archive marker where the archive should start");
  }
  std::vector<uint8_t> main(kCommonHeaderSize);
  if (!Read(main.data(), main.size())) return false;
  // Bytes 3 and 5 of a common header hold the flags and the header size; each block below is read
  // with the same layout.
  const uint16_t mainSize = LoadLe16(main.data() + 5);
  const uint16_t mainFlags = LoadLe16(main.data() + 3);
  if (main[2] != BlockType::Main || mainSize < kMainHeaderSize) {
    return Fail("the archive to split has no main header");
  }
  if ((mainFlags & (MainFlag::HeadersEncrypted | MainFlag::OldComment)) != 0) {
    return Fail("archives with encrypted headers or an old comment are not split");
  }
  main.resize(mainSize);
  if (!Read(main.data() + kCommonHeaderSize, mainSize - kCommonHeaderSize)) return false;
  // Every copy of the main header carries the volume flag; NumberBeforeExtension goes with the
  // ".partN" names FirstVolumeName makes.
  uint16_t volumeFlags = mainFlags | MainFlag::VolumeArchive;
  if (!split_.oldStyleNames) volumeFlags |= MainFlag::NumberBeforeExtension;
  StoreLe16(main.data() + 3, volumeFlags);
  Seal(main, main.size());

  // volumeLead_ leaves out the module bytes before archiveStart; `lead` keeps them for the first
  // volume.
  volumeLead_.assign(kArchiveMarker, kArchiveMarker + kMarkerSize);
  volumeLead_.insert(volumeLead_.end(), main.begin(), main.end());
  lead.insert(lead.end(), main.begin(), main.end());
  volumeName_ = FirstVolumeName(name_, split_.oldStyleNames);
  if (!StartVolume(lead)) return false;
  // Zero here means the module, marker, main header and end block already fill the volume size.
  if (Space() == 0) return Fail("the first volume cannot hold more than the module");

  for (;;) {
    std::vector<uint8_t> header(kCommonHeaderSize);
    if (!Read(header.data(), header.size())) return false;
    const uint8_t type = header[2];
    const uint16_t flags = LoadLe16(header.data() + 3);
    const uint16_t size = LoadLe16(header.data() + 5);
    if (size < kCommonHeaderSize) return Fail("a damaged header in the archive to split");
    header.resize(size);
    if (!Read(header.data() + kCommonHeaderSize, size - kCommonHeaderSize)) return false;
    // The source's own end block closes the last volume as it is, without MoreVolumes.
    if (type == BlockType::End) {
      if (!Write(header.data(), header.size())) return false;
      return writer_.EndVolume() || Fail(writer_.LastError());
    }
    // Bytes after the header: entries keep the count at fixed offsets, other blocks only with
    // kHasDataSize and four bytes for it in the header.
    uint64_t data = 0;
    if (type == BlockType::File || type == BlockType::Sub) {
      if (size < kEntryFixedSize) return Fail("a damaged entry header in the archive to split");
      data = LoadLe32(header.data() + kPackedLowAt);
      if ((flags & EntryFlag::LargeSizes) != 0) {
        data |= uint64_t{LoadLe32(header.data() + kPackedHighAt)} << 32;
      }
    } else if ((flags & kHasDataSize) != 0 && size >= kCommonHeaderSize + 4) {
      data = LoadLe32(header.data() + kCommonHeaderSize);
    }
    // Only file entries are split; sub-blocks fall through and are copied whole like any other
    // block.
    if (type == BlockType::File) {
      if (!SplitEntry(header, data)) return false;
      continue;
    }
    // Comments and other blocks are kept whole.
    if (size + data > Space() && writer_.Written() > leadSize_ && !NextVolume()) return false;
    // Still too large after moving on, or when the volume was already empty: this block can never
    // fit.
    if (size + data > Space()) return Fail("a block larger than a volume");
    if (!Write(header.data(), header.size()) || !Copy(data, nullptr)) return false;
  }
}

}  // namespace

std::string FirstVolumeName(const std::string& name, bool oldStyleNames) {
  // Old-style names keep the given name unchanged for the first volume.
  if (oldStyleNames) return name;
  // "setup.exe" -> "setup.part1.exe"; a name without extension gets ".part1".
  const char* dot = ExtensionPart(name.c_str());
  // The name is cut at the extension's dot, or at its end when ExtensionPart finds none.
  size_t at = dot != nullptr ? static_cast<size_t>(dot - name.c_str()) : name.size();
  return name.substr(0, at) + ".part1" + name.substr(at);
}

bool SplitIntoVolumes(const std::string& source, uint64_t archiveStart, const std::string& name,
                      const VolumeSplit& split, VolumeWriter& writer, std::string& error) {
  // The CRC table is built before any header is sealed or any part's CRC is taken.
  BuildCrcTable();
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (in == nullptr) {
    error = "cannot open " + source + ": " + std::strerror(errno);
    return false;
  }
  Splitter splitter(in, name, split, writer);
  bool ok = splitter.Run(archiveStart);
  std::fclose(in);
  if (!ok) {
    error = splitter.Error();
    // After any failure the writer is told to abandon its output; `error` holds the Splitter's
    // first message.
    writer.Abandon();
  }
  return ok;
}

}  // namespace zeq
