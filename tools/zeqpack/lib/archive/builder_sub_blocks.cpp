// The sub-blocks that follow an item's entry.
#include "zeqpack/lib/archive/archive_builder.h"
#include "zeqpack/lib/subblocks/file_streams.h"
#include "zeqpack/lib/subblocks/file_sub_block.h"

namespace zeq {

bool ArchiveBuilder::AddSubBlocks(const TreeItem& item) {
  // A link's own attributes cannot be kept: it is made anew on extraction.
  if (!item.linkTarget.empty()) return true;
  std::vector<FileStream> streams;
  if (options_.storeStreams) ReadFileStreams(item.sourcePath, streams, notes_);
  // Streams of an encrypted file are as secret as the file.
  EntryCipher* cipher = !item.isFolder && options_.encryption.Enabled() ? &entryCipher_ : nullptr;
  std::vector<EntrySpec> blocks;
  if (!options_.securityDescriptor.empty()) blocks.push_back(securityBlock_);
  for (const FileStream& stream : streams) {
    blocks.emplace_back();
    PackFileSubBlock(kStreamSubBlock, stream.storedName, stream.data, *subBlockEncoder_,
                     blocks.back());
  }
  if (cipher != nullptr) {
    for (EntrySpec& spec : blocks) {
      if (!EncryptSubBlock(*cipher, spec)) {
        return Fail(BuildFailure::Create, "the system gave no random salt");
      }
    }
  }
  for (const EntrySpec& spec : blocks) {
    // The header followed by the data.
    std::vector<uint8_t> bytes = HeaderBytes(spec);
    if (!WriteBytes(bytes.data(), bytes.size())) return false;
  }
  return true;
}

}  // namespace zeq
