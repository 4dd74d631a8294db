#include "zeqpack/lib/archive/archive_builder.h"

#include "platform/fs.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/file_time.h"
#include "crypto/crc32.h"
#include "zeqpack/lib/archive/archive_writer.h"

namespace zeq {

namespace {

constexpr size_t kCopyBlock = 1 << 20;
constexpr uint8_t kCreatorWindows = 2;
constexpr uint64_t kSmallSizeLimit = 0xFFFFFFFFu;  // this value means "not recorded"

ExtTimeRecord RecordFor(uint64_t fileTime, TimeFields& fields) {
  ExtTimeRecord r;
  if (fileTime == 0) return r;
  fields = TimeFields{};
  FileTimeToFields(fileTime, fields);
  if (fields.year < 1980) return r;
  r.present = true;
  r.dosTime = FieldsToDos(fields);
  r.extraSecond = (fields.second & 1) != 0;
  r.fraction = static_cast<uint32_t>(fields.fraction);
  r.fractionBytes = r.fraction == 0              ? 0
                    : (r.fraction & 0xFFFF) == 0 ? 1
                    : (r.fraction & 0xFF) == 0   ? 2
                                                 : 3;
  return r;
}

std::vector<uint8_t> HeaderBytes(const EntrySpec& spec) {
  ArchiveWriter w;
  w.AddEntry(spec);
  return w.Bytes();
}

}  // namespace

ArchiveBuilder::~ArchiveBuilder() {
  if (out_ != nullptr) std::fclose(out_);
}

bool ArchiveBuilder::Fail(const std::string& message) {
  error_ = message;
  return false;
}

bool ArchiveBuilder::WriteBytes(const void* data, size_t size) {
  if (std::fwrite(data, 1, size, out_) != size) return Fail(std::strerror(errno));
  return true;
}

bool ArchiveBuilder::Begin(const std::string& path, const std::string& modulePath) {
  BuildCrcTable();
  out_ = std::fopen(path.c_str(), "w+b");
  if (out_ == nullptr) return Fail("cannot create " + path + ": " + std::strerror(errno));
  if (!modulePath.empty()) {
    std::FILE* module = std::fopen(modulePath.c_str(), "rb");
    if (module == nullptr) return Fail("cannot open " + modulePath + ": " + std::strerror(errno));
    std::vector<uint8_t> buffer(kCopyBlock);
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), module)) > 0) {
      if (!WriteBytes(buffer.data(), n)) break;
    }
    std::fclose(module);
    if (!error_.empty()) return false;
    installerPath_ = path;
  }
  encoder_ = std::make_unique<EntryEncoder>(options_.level, options_.solid, options_.coding);
  ArchiveWriter w;
  w.AddMarker();
  MainHeaderSpec main;
  if (encoder_->Solid()) main.flags |= MainFlag::SolidArchive;
  w.AddMainHeader(main);
  return WriteBytes(w.Bytes().data(), w.Size());
}

bool ArchiveBuilder::Add(const TreeItem& item) {
  EntrySpec spec;
  spec.creatorOs = kCreatorWindows;
  spec.needVersion = kStoredVersion;
  spec.method = kMethodStored;
  spec.attributes = item.attributes;
  NameField name = BuildNameField(item.archiveName, options_.nameForm);
  if (name.bytes.size() > kMaxNameField) return Fail("name too long: " + item.archiveName);
  spec.name = name.bytes;
  if (name.unicode) spec.flags |= EntryFlag::UnicodeName;
  if (item.isFolder) spec.flags |= EntryFlag::DirectoryMask;

  TimeFields mtime, ctime, atime;
  ExtTimeSpec times;
  times.records[0] = RecordFor(item.modificationTime, mtime);
  spec.dosTime = times.records[0].present ? times.records[0].dosTime : (1u << 21) | (1u << 16);
  if (options_.storeExtTime) {
    times.records[1] = RecordFor(item.creationTime, ctime);
    times.records[2] = RecordFor(item.accessTime, atime);
    spec.flags |= EntryFlag::HasExtTime;
    spec.extTime = BuildExtTime(times);
  }

  uint64_t size = item.isFolder ? 0 : item.size;
  if (options_.forceLargeSizes || size >= kSmallSizeLimit) spec.flags |= EntryFlag::LargeSizes;
  spec.packedSize = size;
  spec.unpackedSize = size;
  spec.dataCrc = 0;
  lastPacked_ = 0;
  lastMethod_ = kMethodStored;
  lastCoding_ = "stored";

  if (item.isFolder) {
    std::vector<uint8_t> header = HeaderBytes(spec);
    return WriteBytes(header.data(), header.size());
  }
  // Stored entries leave the solid state alone on both sides, so a file too
  // large to pack can sit in the middle of a solid stream.
  if (options_.level == 0 || size == 0 || size > options_.maxPackedFile) {
    return CopyStored(item, spec);
  }

  std::vector<uint8_t> data;
  if (!ReadWhole(item, data)) return false;
  PackedEntry packed;
  encoder_->Encode(data.data(), data.size(), packed);
  spec.dataCrc = Crc32Of(data.data(), data.size());
  spec.method = packed.method;
  spec.needVersion = packed.needVersion;
  if (packed.solidEntry) spec.flags |= EntryFlag::SolidEntry;
  const std::vector<uint8_t>& body = packed.Stored() ? data : packed.packed;
  spec.packedSize = body.size();
  if (body.size() >= kSmallSizeLimit) spec.flags |= EntryFlag::LargeSizes;
  std::vector<uint8_t> header = HeaderBytes(spec);
  if (!WriteBytes(header.data(), header.size()) || !WriteBytes(body.data(), body.size())) {
    return false;
  }
  lastPacked_ = body.size();
  lastMethod_ = spec.method;
  lastCoding_ = CodingName(packed);
  return true;
}

bool ArchiveBuilder::ReadWhole(const TreeItem& item, std::vector<uint8_t>& data) {
  std::FILE* in = std::fopen(item.sourcePath.c_str(), "rb");
  if (in == nullptr) return Fail("cannot open " + item.sourcePath + ": " + std::strerror(errno));
  data.resize(item.size);
  size_t n = std::fread(data.data(), 1, data.size(), in);
  bool readError = std::ferror(in) != 0;
  std::fclose(in);
  if (readError || n != data.size()) return Fail("cannot read all of " + item.sourcePath);
  return true;
}

bool ArchiveBuilder::CopyStored(const TreeItem& item, EntrySpec& spec) {
  uint64_t size = item.size;
  std::vector<uint8_t> header = HeaderBytes(spec);
  std::FILE* in = std::fopen(item.sourcePath.c_str(), "rb");
  if (in == nullptr) return Fail("cannot open " + item.sourcePath + ": " + std::strerror(errno));
  long long headerAt = ftello(out_);
  if (!WriteBytes(header.data(), header.size())) {
    std::fclose(in);
    return false;
  }
  std::vector<uint8_t> buffer(kCopyBlock);
  uint32_t crc = 0xFFFFFFFFu;
  uint64_t copied = 0;
  while (copied < size) {
    size_t want =
        size - copied < buffer.size() ? static_cast<size_t>(size - copied) : buffer.size();
    size_t n = std::fread(buffer.data(), 1, want, in);
    if (n == 0) break;
    crc = UpdateCrc32(crc, buffer.data(), n);
    if (!WriteBytes(buffer.data(), n)) break;
    copied += n;
  }
  bool readError = std::ferror(in) != 0;
  std::fclose(in);
  if (!error_.empty()) return false;
  if (readError || copied != size) return Fail("cannot read all of " + item.sourcePath);

  // The header now gets the data's CRC; its size does not change.
  spec.dataCrc = ~crc;
  header = HeaderBytes(spec);
  long long end = ftello(out_);
  if (fseeko(out_, headerAt, SEEK_SET) != 0 || !WriteBytes(header.data(), header.size()) ||
      fseeko(out_, end, SEEK_SET) != 0) {
    return Fail("cannot update a header");
  }
  lastPacked_ = size;
  return true;
}

bool ArchiveBuilder::Finish() {
  ArchiveWriter w;
  w.AddEnd(EndSpec{});
  if (!WriteBytes(w.Bytes().data(), w.Size())) return false;
  int closed = std::fclose(out_);
  out_ = nullptr;
  if (closed != 0) return Fail(std::strerror(errno));
  if (!installerPath_.empty() && !os::MakeExecutable(installerPath_.c_str())) {
    return Fail("cannot make " + installerPath_ + " executable: " + std::strerror(errno));
  }
  return true;
}

}  // namespace zeq
