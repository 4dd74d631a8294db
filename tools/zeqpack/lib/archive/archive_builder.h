// Builds an archive file from a list of tree items: marker, main header, one
// header per item followed by its packed data, end header. Stored data is
// streamed; a file to compress is read whole and packed before its header is
// written. An installer is the module's bytes followed by the archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "zeqpack/lib/archive/archive_writer.h"
#include "zeqpack/lib/archive/comment_block.h"
#include "zeqpack/lib/archive/pack_ahead.h"
#include "zeqpack/lib/archive/safe_output.h"
#include "zeqpack/lib/archive/tree_names.h"
#include "zeqpack/lib/archive/tree_scan.h"
#include "zeqpack/lib/coding/entry_encoder.h"
#include "zeqpack/lib/crypto/archive_encryption.h"
#include "zeqpack/lib/lz/lz_encoder.h"

namespace zeq {

struct BuildOptions {
  NameForm nameForm = NameForm::Auto;
  bool forceLargeSizes = false;
  bool storeExtTime = true;  // modification, creation and access with fractions
  // 0 stores; 1..5 compress with the methods 0x31..0x35.
  int level = LzEncoder::kDefaultLevel;
  // One stream for all files: later entries continue the earlier ones' state.
  bool solid = false;
  // Larger files are stored: the encoder takes an entry in one piece, so the
  // file and its packed form would both have to fit in memory.
  uint64_t maxPackedFile = uint64_t{1} << 30;
  // PPM and filters: where and how they are used.
  CodingOptions coding = {};
  // Written as a "CMT" sub-block after the main header when not empty.
  CommentText comment = {};
  // File data and optionally headers encrypted with a password.
  EncryptionOptions encryption = {};
  // Written between an installer's module and the archive: a message block.
  std::string moduleTail = {};
  // The user extended attributes of files and folders go along as streams.
  bool storeStreams = true;
  // When not empty: a security descriptor given to every file and folder.
  std::vector<uint8_t> securityDescriptor = {};
  // Threads that pack the files of an archive that is not solid side by
  // side (0: one per processor, as the encoders' memory allows; 1: none).
  unsigned threads = 1;
};

// What went wrong, for the exit code.
enum class BuildFailure { None, Create, Open, Read, Write };

class ArchiveBuilder {
 public:
  explicit ArchiveBuilder(const BuildOptions& options) : options_(options) {}
  ~ArchiveBuilder();
  ArchiveBuilder(const ArchiveBuilder&) = delete;
  ArchiveBuilder& operator=(const ArchiveBuilder&) = delete;

  // Creates the output as a temporary file beside `path`; with a module
  // path its bytes come first. Finish renames it into place; until then, or
  // when the builder is destroyed unfinished, no file has the name `path`.
  bool Begin(const std::string& path, const std::string& modulePath = {});
  // The items that Add will be given, in this order: their files may then be
  // packed on worker threads ahead of it. `items` must outlive the builder.
  void PlanItems(const std::vector<TreeItem>& items);
  // The item's entry, then its streams and security descriptor.
  bool Add(const TreeItem& item);
  bool Finish();
  // What was left out of the item added last (attributes that could not be
  // read or named), one line each; cleared by the next Add.
  const std::vector<std::string>& Notes() const { return notes_; }

  const std::string& LastError() const { return error_; }
  BuildFailure LastFailure() const { return failure_; }
  // The packed size and method of the item added last.
  uint64_t LastPackedSize() const { return lastPacked_; }
  uint8_t LastMethod() const { return lastMethod_; }
  // How the item added last was coded, as CodingName names it.
  const std::string& LastCoding() const { return lastCoding_; }

 private:
  bool Fail(BuildFailure failure, const std::string& message);
  bool AddEntry(const TreeItem& item);
  bool AddSubBlocks(const TreeItem& item);
  bool WriteBytes(const void* data, size_t size);
  // Stored data is streamed from the file; the CRC goes into the header after.
  bool CopyStored(const TreeItem& item, EntrySpec& spec);
  // The item read whole and coded: by a worker ahead of time, or now.
  bool Pack(const TreeItem& item, PackedItem& packed);
  bool FailRead(const TreeItem& item, bool readError, int error);
  // Whether Add reads the item whole and compresses it (else it stores it).
  bool Compresses(const TreeItem& item) const;
  // A header as written, encrypted when the headers are.
  std::vector<uint8_t> HeaderBytes(const EntrySpec& spec);

  BuildOptions options_;
  SafeOutput output_;
  std::FILE* out_ = nullptr;  // output_'s file
  bool installer_ = false;    // a module leads the archive
  std::unique_ptr<EntryEncoder> encoder_;
  // Begin resolves options_.threads to a count. PlanItems: the items, and the workers packing them
  // ahead.
  const std::vector<TreeItem>* planned_ = nullptr;
  size_t nextPlanned_ = 0;
  std::unique_ptr<PackAhead> ahead_;
  // The index of the item being added when a worker packs it.
  static constexpr size_t kNotAhead = ~size_t{0};
  size_t aheadIndex_ = kNotAhead;
  // Sub-blocks are packed each on its own, with one encoder for all.
  std::unique_ptr<EntryEncoder> subBlockEncoder_;
  EntrySpec securityBlock_;  // the packed "ACL" sub-block of every item
  EntryCipher entryCipher_{options_.encryption};
  HeaderCipher headerCipher_{options_.encryption};
  bool encryptHeaders_ = false;
  uint64_t lastPacked_ = 0;
  uint8_t lastMethod_ = kMethodStored;
  std::string lastCoding_ = "stored";
  std::string error_;
  std::vector<std::string> notes_;
  BuildFailure failure_ = BuildFailure::None;
};

}  // namespace zeq
