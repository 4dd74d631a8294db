/*
 * Writes one archive file. Begin creates the output, copies an installer module and its tail when
 * one is given, sets up the encoders, and writes the marker, the main header and any comment. Add
 * writes one entry per TreeItem with its data and sub-blocks, and Finish writes the end block and
 * commits the output. Only the first failure is kept, in failure_ and error_, and LastError
 * reports it. PlanItems is optional: it lets a PackAhead pool pack later items on worker threads
 * while Add still writes every item in order.
 */
#include "zeqpack/lib/archive/archive_builder.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/file_time.h"
#include "crypto/crc32.h"
#include "zeqpack/lib/archive/archive_writer.h"
#include "zeqpack/lib/meter/work_meter.h"
#include "zeqpack/lib/subblocks/file_sub_block.h"

namespace zeq {

namespace {

constexpr size_t kCopyBlock = 1 << 20;
constexpr uint8_t kCreatorWindows = 2;
constexpr uint8_t kCreatorUnix = 3;
constexpr uint64_t kSmallSizeLimit = 0xFFFFFFFFu;  // this value means "not recorded"
// Input that workers may have read ahead of the writer.
constexpr uint64_t kBytesAhead = uint64_t{256} << 20;

// A zero file time, or one before 1980 (the DOS time's first year), gives an absent record. fields
// is reset and filled for the caller either way, except for a zero time.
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
  // Counts how many bytes of the fraction carry a value. For example 0x120000 needs 1, 0x123400
  // needs 2 and 0x123456 needs 3.
  r.fractionBytes = r.fraction == 0              ? 0
                    : (r.fraction & 0xFFFF) == 0 ? 1
                    : (r.fraction & 0xFF) == 0   ? 2
                                                 : 3;
  return r;
}

}  // namespace

// Each header gets a fresh writer, encrypted with the header cipher once headers are encrypted.
std::vector<uint8_t> ArchiveBuilder::HeaderBytes(const EntrySpec& spec) {
  ArchiveWriter w;
  if (encryptHeaders_) w.SetHeaderEncryptor(&headerCipher_);
  w.AddEntry(spec);
  return w.Bytes();
}

ArchiveBuilder::~ArchiveBuilder() = default;  // output_ removes an unfinished file

// Later failures keep the first message. It always returns false, so callers can write "return
// Fail(...)".
bool ArchiveBuilder::Fail(BuildFailure failure, const std::string& message) {
  if (failure_ == BuildFailure::None) {
    failure_ = failure;
    error_ = message;
  }
  return false;
}

bool ArchiveBuilder::WriteBytes(const void* data, size_t size) {
  // A short write is a Write failure with the system's reason.
  if (std::fwrite(data, 1, size, out_) != size) {
    return Fail(BuildFailure::Write,
                "cannot write " + output_.Target() + ": " + std::strerror(errno));
  }
  return true;
}

bool ArchiveBuilder::Begin(const std::string& path, const std::string& modulePath) {
  // The CRC table is built before any CRC is computed.
  BuildCrcTable();
  if (!output_.Create(path)) return Fail(BuildFailure::Create, output_.LastError());
  out_ = output_.File();
  if (!modulePath.empty()) {
    std::FILE* module = std::fopen(modulePath.c_str(), "rb");
    if (module == nullptr) {
      return Fail(BuildFailure::Open, "cannot open " + modulePath + ": " + std::strerror(errno));
    }
    std::vector<uint8_t> buffer(kCopyBlock);
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), module)) > 0) {
      // A failed write stops the copy. The module is still checked for a read error and closed
      // before failure_ ends Begin.
      if (!WriteBytes(buffer.data(), n)) break;
    }
    if (std::ferror(module) != 0) {
      Fail(BuildFailure::Read, "cannot read " + modulePath + ": " + std::strerror(errno));
    }
    std::fclose(module);
    if (failure_ != BuildFailure::None) return false;
    // The tail, such as a message block, follows the module directly. installer_ is later passed
    // to Commit.
    if (!WriteBytes(options_.moduleTail.data(), options_.moduleTail.size())) return false;
    installer_ = true;
  }
  // Large files are parsed in parts by as many threads as the files are.
  options_.threads = PackWorkers(options_.level, options_.coding, options_.threads);
  options_.coding.threads = options_.threads;
  encoder_ = std::make_unique<EntryEncoder>(options_.level, options_.solid, options_.coding);
  // Sub-blocks get their own non-solid encoder, so they never join the solid stream of the
  // entries.
  subBlockEncoder_ = std::make_unique<EntryEncoder>(options_.level, false, options_.coding);
  // Every item gets the same descriptor: packed once, encrypted per item.
  if (!options_.securityDescriptor.empty()) {
    PackFileSubBlock(kSecuritySubBlock, {}, options_.securityDescriptor, *subBlockEncoder_,
                     securityBlock_);
  }
  ArchiveWriter w;
  w.AddMarker();
  MainHeaderSpec main;
  // The solid flag follows the encoder rather than the option itself.
  if (encoder_->Solid()) main.flags |= MainFlag::SolidArchive;
  if (options_.encryption.Enabled() && options_.encryption.headers) {
    // Begin fails when the cipher cannot get random salt; the same message is used for each salt
    // failure.
    if (!headerCipher_.Begin()) return Fail(BuildFailure::Create, "the system gave no random salt");
    encryptHeaders_ = true;
    main.flags |= MainFlag::HeadersEncrypted | MainFlag::HasEncryptVersion;
    main.encryptVersion = options_.encryption.version;
  }
  w.AddMainHeader(main);
  // Every header after the main one is encrypted, the comment's too.
  if (encryptHeaders_) w.SetHeaderEncryptor(&headerCipher_);
  if (!options_.comment.bytes.empty()) {
    EntrySpec comment = CommentSubBlock(options_.comment, options_.level, options_.coding);
    // Behind encrypted headers the script is as secret as the names; the
    // installer has the password by the time it reads it.
    if (encryptHeaders_ && !EncryptSubBlock(entryCipher_, comment)) {
      return Fail(BuildFailure::Create, "the system gave no random salt");
    }
    w.AddEntry(comment);
  }
  return WriteBytes(w.Bytes().data(), w.Size());
}

bool ArchiveBuilder::Add(const TreeItem& item) {
  notes_.clear();
  aheadIndex_ = kNotAhead;
  // An item is planned only if it is, by address, the next element of the vector given to
  // PlanItems. A copy, or an item out of order, is packed here on this thread.
  bool planned =
      planned_ != nullptr && nextPlanned_ < planned_->size() && &item == &(*planned_)[nextPlanned_];
  // The pool is used only for indexes it holds, that is, items it was given to compress.
  if (planned && ahead_ != nullptr && ahead_->Has(nextPlanned_)) aheadIndex_ = nextPlanned_;
  if (planned) ++nextPlanned_;
  // A worker counts the work of the items it packs.
  if (aheadIndex_ == kNotAhead) work::BeginItem(item.isFolder ? 0 : item.size);
  // Sub-blocks are written only after the entry itself succeeds.
  bool ok = AddEntry(item) && AddSubBlocks(item);
  if (aheadIndex_ == kNotAhead) work::EndItem();
  return ok;
}

bool ArchiveBuilder::AddEntry(const TreeItem& item) {
  EntrySpec spec;
  // Items with a Unix mode are recorded as made on Unix, mode in the
  // attributes field.
  spec.creatorOs = item.unixMode != 0 ? kCreatorUnix : kCreatorWindows;
  spec.needVersion = kStoredVersion;
  spec.method = kMethodStored;
  spec.attributes = item.unixMode != 0 ? item.unixMode : item.attributes;
  NameField name = BuildNameField(item.archiveName, options_.nameForm);
  // A name field over kMaxNameField bytes fails as a Read failure, before anything of the entry is
  // written.
  if (name.bytes.size() > kMaxNameField) {
    return Fail(BuildFailure::Read, "name too long for an archive: " + item.sourcePath);
  }
  spec.name = name.bytes;
  if (name.unicode) spec.flags |= EntryFlag::UnicodeName;
  if (item.isFolder) spec.flags |= EntryFlag::DirectoryMask;

  TimeFields mtime, ctime, atime;
  ExtTimeSpec times;
  times.records[0] = RecordFor(item.modificationTime, mtime);
  // Without a usable modification time, the DOS time is 1980-01-01 00:00:00 (month 1 at bit 21,
  // day 1 at bit 16).
  spec.dosTime = times.records[0].present ? times.records[0].dosTime : (1u << 21) | (1u << 16);
  // With extended times stored, all three records are written, absent ones included.
  if (options_.storeExtTime) {
    times.records[1] = RecordFor(item.creationTime, ctime);
    times.records[2] = RecordFor(item.accessTime, atime);
    spec.flags |= EntryFlag::HasExtTime;
    spec.extTime = BuildExtTime(times);
  } else if (times.records[0].extraSecond) {
    // The DOS time holds even seconds only: an odd one needs the record's
    // extra second, which costs two bytes without a fraction.
    times.records[0].fraction = 0;
    times.records[0].fractionBytes = 0;
    spec.flags |= EntryFlag::HasExtTime;
    spec.extTime = BuildExtTime(times);
  }

  uint64_t size = item.isFolder ? 0 : item.size;
  bool encrypted = !item.isFolder && options_.encryption.Enabled();
  // Folders are never encrypted. Each encrypted entry starts its cipher here and fails if no salt
  // is available.
  if (encrypted && !entryCipher_.BeginEntry(spec))
    return Fail(BuildFailure::Create, "the system gave no random salt");
  uint64_t storedSize = encrypted ? CipherPadded(size) : size;
  // Large sizes are used when forced, or when the size reaches 0xFFFFFFFF, the value that the
  // small field reserves.
  if (options_.forceLargeSizes || storedSize >= kSmallSizeLimit) {
    spec.flags |= EntryFlag::LargeSizes;
  }
  spec.packedSize = storedSize;
  spec.unpackedSize = size;
  // The CRC stays 0 until the data is known: packed data sets it below, and CopyStored patches it
  // in.
  spec.dataCrc = 0;
  lastPacked_ = 0;
  lastMethod_ = kMethodStored;
  lastCoding_ = "stored";

  if (item.isFolder) {
    // A folder is its header alone.
    std::vector<uint8_t> header = HeaderBytes(spec);
    return WriteBytes(header.data(), header.size());
  }
  if (!item.linkTarget.empty()) {
    // A link's data is its target, stored.
    spec.packedSize = spec.unpackedSize = item.linkTarget.size();
    spec.dataCrc = Crc32Of(item.linkTarget.data(), item.linkTarget.size());
    std::vector<uint8_t> header = HeaderBytes(spec);
    lastPacked_ = item.linkTarget.size();
    return WriteBytes(header.data(), header.size()) &&
           WriteBytes(item.linkTarget.data(), item.linkTarget.size());
  }
  // Stored entries leave the solid state alone on both sides, so a file too
  // large to pack can sit in the middle of a solid stream.
  if (!Compresses(item)) return CopyStored(item, spec);

  PackedItem item_packed;
  if (!Pack(item, item_packed)) return false;
  std::vector<uint8_t>& data = item_packed.data;
  PackedEntry& packed = item_packed.packed;
  spec.dataCrc = item_packed.crc;
  spec.method = packed.method;
  // When encrypting, the packer can only raise the needed version, never lower it below what
  // BeginEntry set.
  if (!encrypted || packed.needVersion > spec.needVersion) spec.needVersion = packed.needVersion;
  if (packed.solidEntry) spec.flags |= EntryFlag::SolidEntry;
  // When the encoder fell back to storing, the raw data is the body; otherwise the packed bytes
  // are.
  std::vector<uint8_t>& plainBody = packed.Stored() ? data : packed.packed;
  if (encrypted) {
    size_t plainSize = plainBody.size();
    // The body is grown to the padded size first, then encrypted in place.
    plainBody.resize(CipherPadded(plainSize));
    entryCipher_.EncryptPadded(plainBody.data(), plainSize);
  }
  const std::vector<uint8_t>& body = plainBody;
  spec.packedSize = body.size();
  // The actual body size is checked again, as packing and padding change it.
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

// A read error reports errno, or EIO when errno was 0. Otherwise the file had fewer bytes than
// when it was listed.
bool ArchiveBuilder::FailRead(const TreeItem& item, bool readError, int error) {
  if (readError) {
    return Fail(BuildFailure::Read,
                "cannot read " + item.sourcePath + ": " + std::strerror(error != 0 ? error : EIO));
  }
  return Fail(BuildFailure::Read, "cannot read " + item.sourcePath + ": it became shorter (" +
                                      std::to_string(item.size) + " bytes when it was listed)");
}

bool ArchiveBuilder::Compresses(const TreeItem& item) const {
  // Only non-empty regular files with a level above 0 and no larger than maxPackedFile are packed.
  // Folders, links and everything else go to the stored path.
  return options_.level > 0 && !item.isFolder && item.linkTarget.empty() && item.size != 0 &&
         item.size <= options_.maxPackedFile;
}

void ArchiveBuilder::PlanItems(const std::vector<TreeItem>& items) {
  planned_ = &items;
  nextPlanned_ = 0;
  // A solid stream is coded in order, by one thread.
  if (options_.threads <= 1 || options_.solid) return;
  // Every item that Add compresses must be taken from the workers in turn.
  std::vector<size_t> order;
  // The same test as Add, so the pool holds exactly the items Add will take from it.
  for (size_t i = 0; i < items.size(); ++i) {
    if (Compresses(items[i])) order.push_back(i);
  }
  // Two items at a time leave little to do in parallel.
  if (order.size() < 2) return;
  ahead_ = std::make_unique<PackAhead>(items, std::move(order), options_.level, options_.coding,
                                       options_.threads, kBytesAhead);
}

bool ArchiveBuilder::Pack(const TreeItem& item, PackedItem& packed) {
  if (aheadIndex_ != kNotAhead) {
    // The result comes from the pool for its index; otherwise the item is packed here with the
    // shared encoder.
    ahead_->Take(aheadIndex_, packed);
  } else {
    PackItem(item, *encoder_, packed);
  }
  // read marks a complete read. Otherwise opened tells an open failure from a read failure.
  if (packed.read) return true;
  if (!packed.opened) {
    return Fail(BuildFailure::Open,
                "cannot open " + item.sourcePath + ": " + std::strerror(packed.error));
  }
  return FailRead(item, packed.readError, packed.error);
}

bool ArchiveBuilder::CopyStored(const TreeItem& item, EntrySpec& spec) {
  uint64_t size = item.size;
  // The header is written with CRC 0 first and rewritten in place once the data is copied; its
  // size stays the same.
  std::vector<uint8_t> header = HeaderBytes(spec);
  std::FILE* in = std::fopen(item.sourcePath.c_str(), "rb");
  if (in == nullptr) {
    return Fail(BuildFailure::Open, "cannot open " + item.sourcePath + ": " + std::strerror(errno));
  }
  long long headerAt = ftello(out_);
  if (!WriteBytes(header.data(), header.size())) {
    std::fclose(in);
    return false;
  }
  bool encrypted = (spec.flags & EntryFlag::Encrypted) != 0;
  // Room for the padding of the last encrypted piece.
  std::vector<uint8_t> buffer(kCopyBlock + 16);
  uint32_t crc = 0xFFFFFFFFu;
  uint64_t copied = 0;
  // errno is cleared so that the value taken after the loop comes from this copy.
  errno = 0;
  while (copied < size) {
    // For example a 2.5 MiB file is read as 1 MiB, 1 MiB and then 0.5 MiB.
    size_t want = size - copied < kCopyBlock ? static_cast<size_t>(size - copied) : kCopyBlock;
    size_t n = std::fread(buffer.data(), 1, want, in);
    // An early end stops the loop; copied against size below then tells a file that became
    // shorter.
    if (n == 0) break;
    crc = UpdateCrc32(crc, buffer.data(), n);
    // The returned length can exceed n by the padding, which the 16 spare bytes hold.
    size_t out = encrypted ? entryCipher_.EncryptPadded(buffer.data(), n) : n;
    if (!WriteBytes(buffer.data(), out)) break;
    copied += n;
    work::Advance(n);
  }
  int error = errno;
  bool readError = std::ferror(in) != 0;
  std::fclose(in);
  // A write failure already recorded comes before any read check.
  if (failure_ != BuildFailure::None) return false;
  if (readError || copied != size) return FailRead(item, readError, error);

  // The header now gets the data's CRC; its size does not change.
  spec.dataCrc = ~crc;
  header = HeaderBytes(spec);
  long long end = ftello(out_);
  // Seeks back to the header, rewrites it, and returns to the end for the next entry.
  if (fseeko(out_, headerAt, SEEK_SET) != 0 || !WriteBytes(header.data(), header.size()) ||
      fseeko(out_, end, SEEK_SET) != 0) {
    return Fail(BuildFailure::Write,
                "cannot update a header in " + output_.Target() + ": " + std::strerror(errno));
  }
  lastPacked_ = encrypted ? CipherPadded(size) : size;
  return true;
}

bool ArchiveBuilder::Finish() {
  ArchiveWriter w;
  if (encryptHeaders_) w.SetHeaderEncryptor(&headerCipher_);
  w.AddEnd(EndSpec{});
  if (!WriteBytes(w.Bytes().data(), w.Size())) return false;
  // The file belongs to output_. out_ is cleared before Commit, so this builder no longer writes
  // through it.
  out_ = nullptr;
  if (!output_.Commit(installer_)) return Fail(BuildFailure::Write, output_.LastError());
  return true;
}

}  // namespace zeq
