/*
 * Serializes archive blocks into an in-memory byte buffer that WriteToFile saves at the end. Each
 * Add method lays out its fields little-endian after the seven-byte common part from StartHeader.
 * It then hands the vector to EmitHeader, which patches the size and check into that common part
 * and appends the header, salted and encrypted while an encryptor is installed. Entry and block
 * data follow their header exactly as given.
 */
#include "zeqpack/lib/archive/archive_writer.h"

#include <cstdio>

#include "crypto/crc32.h"

namespace zeq {

namespace {

void Put8(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
}

// Little-endian: 0x1234 is written as 0x34 then 0x12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  Put8(out, v);
  Put8(out, v >> 8);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v);
  Put16(out, v >> 16);
}

void PutBytes(std::vector<uint8_t>& out, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  out.insert(out.end(), p, p + size);
}

// Check, type, flags and a size placeholder; EmitHeader fills in the rest.
std::vector<uint8_t> StartHeader(uint8_t type, uint16_t flags) {
  // Bytes 0..1 hold the check, 2 the type, 3..4 the flags and 5..6 the size; EmitHeader overwrites
  // the two zero fields.
  std::vector<uint8_t> h;
  Put16(h, 0);
  Put8(h, type);
  Put16(h, flags);
  Put16(h, 0);
  return h;
}

}  // namespace

// Each present record sets a four-bit group in the mask: bit 3 presence, bit 2 the extra second,
// bits 0..1 the fraction byte count. Record 0 takes the top nibble, so an mtime with two fraction
// bytes gives the mask 0xA000.
std::vector<uint8_t> BuildExtTime(const ExtTimeSpec& spec) {
  uint16_t mask = 0;
  std::vector<uint8_t> records;
  for (int i = 0; i < 4; ++i) {
    const ExtTimeRecord& r = spec.records[i];
    if (!r.present) continue;
    uint32_t group = 8 | (r.extraSecond ? 4 : 0) | (r.fractionBytes & 3);
    mask = static_cast<uint16_t>(mask | (group << ((3 - i) * 4)));
    // The mtime record writes no DOS time of its own.
    if (i > 0) Put32(records, r.dosTime);
    uint32_t count = r.fractionBytes & 3;
    // This writes the highest `count` bytes of the 24-bit fraction, the lowest of them first. For
    // count 2 the shifts are 8 and 16; for count 1 only bit 16 upward is kept.
    for (uint32_t j = 0; j < count; ++j) Put8(records, r.fraction >> (8 * (j + 3 - count)));
  }
  std::vector<uint8_t> out;
  Put16(out, mask);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

void ArchiveWriter::AddBytes(const void* data, size_t size) {
  PutBytes(out_, data, size);
}

void ArchiveWriter::AddMarker() {
  AddBytes(kArchiveMarker, kMarkerSize);
}

void ArchiveWriter::EmitHeader(std::vector<uint8_t>& header, size_t checkedEnd,
                               const HeaderTweaks& tweaks) {
  // The size is taken before any encryption padding, so it counts only the real header bytes.
  uint16_t size = tweaks.headerSize.value_or(static_cast<uint16_t>(header.size()));
  header[5] = static_cast<uint8_t>(size);
  header[6] = static_cast<uint8_t>(size >> 8);
  if (checkedEnd > header.size()) checkedEnd = header.size();
  uint16_t check = 0;
  // The check is the low 16 bits of the inverted CRC-32 over the bytes after the check field, up
  // to checkedEnd.
  if (checkedEnd > 2) {
    check = static_cast<uint16_t>(~UpdateCrc32(0xFFFFFFFFu, header.data() + 2, checkedEnd - 2));
  }
  // An explicit check is applied last and wins over corruptCheck.
  if (tweaks.corruptCheck) check = static_cast<uint16_t>(~check);
  if (tweaks.check) check = *tweaks.check;
  header[0] = static_cast<uint8_t>(check);
  header[1] = static_cast<uint8_t>(check >> 8);

  if (encryptor_ == nullptr) {
    PutBytes(out_, header.data(), header.size());
    return;
  }
  uint8_t salt[kSaltSize];
  encryptor_->NextSalt(salt);
  // The header is zero-padded up to a whole number of cipher units after its check is computed, so
  // the padding is not covered by the check.
  size_t padded = (header.size() + kCipherUnit - 1) / kCipherUnit * kCipherUnit;
  header.resize(padded, 0);
  encryptor_->EncryptUnits(salt, header.data(), header.size());
  PutBytes(out_, salt, kSaltSize);
  PutBytes(out_, header.data(), header.size());
}

void ArchiveWriter::AddMainHeader(const MainHeaderSpec& spec) {
  std::vector<uint8_t> h = StartHeader(BlockType::Main, spec.flags);
  Put16(h, spec.reserved16);
  Put32(h, spec.reserved32);
  if (spec.flags & MainFlag::HasEncryptVersion) Put8(h, spec.encryptVersion);
  if (spec.flags & MainFlag::OldComment)
    PutBytes(h, spec.oldComment.data(), spec.oldComment.size());
  // An old comment lies outside the checked part.
  size_t checkedEnd = (spec.flags & MainFlag::OldComment) ? kMainHeaderSize : h.size();
  EmitHeader(h, checkedEnd, spec.tweaks);
}

void ArchiveWriter::AddEntry(const EntrySpec& spec) {
  std::vector<uint8_t> h = StartHeader(spec.type, spec.flags);
  uint64_t packed = spec.packedSize.value_or(spec.data.size());
  // Without LargeSizes only the low 32 bits of both sizes are kept.
  Put32(h, static_cast<uint32_t>(packed));
  Put32(h, static_cast<uint32_t>(spec.unpackedSize));
  Put8(h, spec.creatorOs);
  Put32(h, spec.dataCrc);
  Put32(h, spec.dosTime);
  Put8(h, spec.needVersion);
  Put8(h, spec.method);
  Put16(h, spec.nameLength.value_or(static_cast<uint16_t>(spec.name.size())));
  Put32(h, spec.attributes);
  if (spec.flags & EntryFlag::LargeSizes) {
    Put32(h, static_cast<uint32_t>(packed >> 32));
    Put32(h, static_cast<uint32_t>(spec.unpackedSize >> 32));
  }
  PutBytes(h, spec.name.data(), spec.name.size());
  PutBytes(h, spec.extraData.data(), spec.extraData.size());
  if (spec.flags & EntryFlag::HasSalt) PutBytes(h, spec.salt, kSaltSize);
  if (spec.flags & EntryFlag::HasExtTime) PutBytes(h, spec.extTime.data(), spec.extTime.size());
  // With CommentFollows the trailing bytes are written but left out of the check.
  size_t fieldsEnd = h.size();
  PutBytes(h, spec.trailing.data(), spec.trailing.size());
  size_t checkedEnd = (spec.flags & EntryFlag::CommentFollows) ? fieldsEnd : h.size();
  EmitHeader(h, checkedEnd, spec.tweaks);
  AddBytes(spec.data);
}

void ArchiveWriter::AddBlock(const BlockSpec& spec) {
  std::vector<uint8_t> h = StartHeader(spec.type, spec.flags);
  // Without kHasDataSize no size field is written even when `data` is not empty.
  if (spec.flags & kHasDataSize) {
    Put32(h, spec.dataSize.value_or(static_cast<uint32_t>(spec.data.size())));
  }
  PutBytes(h, spec.body.data(), spec.body.size());
  EmitHeader(h, h.size(), spec.tweaks);
  AddBytes(spec.data);
}

void ArchiveWriter::AddEnd(const EndSpec& spec) {
  std::vector<uint8_t> h = StartHeader(BlockType::End, spec.flags);
  if (spec.flags & EndFlag::HasArchiveCrc) Put32(h, spec.archiveCrc);
  if (spec.flags & EndFlag::HasVolumeNumber) Put16(h, spec.volumeNumber);
  EmitHeader(h, h.size(), spec.tweaks);
}

bool ArchiveWriter::WriteToFile(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // An empty buffer still creates an empty file. A failed fclose also fails the call, because
  // buffered bytes may not have reached the file.
  bool ok = out_.empty() || std::fwrite(out_.data(), 1, out_.size(), f) == out_.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace zeq
