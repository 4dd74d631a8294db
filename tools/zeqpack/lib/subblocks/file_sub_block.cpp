/*
 * Builds the specs of a file's sub-blocks. PackFileSubBlock first fills the spec as a stored
 * block, then lets the entry encoder try the data, and keeps the packed form only when the encoder
 * did not fall back to storing. MakeFileSubBlock does the same with a fresh non-solid encoder.
 * Given a cipher, it then passes the spec to EncryptSubBlock, which pads and encrypts the data in
 * place.
 */
#include "zeqpack/lib/subblocks/file_sub_block.h"

#include "crypto/crc32.h"
#include "zeqpack/lib/crypto/archive_encryption.h"

namespace zeq {

namespace {

// Recorded as the creator system of every sub-block, whatever the host.
constexpr uint8_t kCreatorWindows = 2;

}  // namespace

void PackFileSubBlock(const char* kind, const std::vector<uint8_t>& extraData,
                      const std::vector<uint8_t>& data, EntryEncoder& encoder, EntrySpec& spec) {
  spec = EntrySpec{};
  spec.type = BlockType::Sub;
  spec.name = kind;
  spec.creatorOs = kCreatorWindows;
  spec.attributes = 0;
  spec.extraData = extraData;
  spec.unpackedSize = data.size();
  // The CRC is of the unpacked data, so it holds whether the data ends up stored or packed.
  spec.dataCrc = Crc32Of(data.data(), data.size());
  spec.method = kMethodStored;
  spec.needVersion = kStoredVersion;
  spec.data = data;
  // Level 0 and empty data come back stored.
  PackedEntry packed;
  encoder.Encode(data.data(), data.size(), packed);
  if (!packed.Stored()) {
    spec.method = packed.method;
    spec.needVersion = packed.needVersion;
    spec.data = std::move(packed.packed);
  }
  spec.packedSize = spec.data.size();
}

bool MakeFileSubBlock(const char* kind, const std::vector<uint8_t>& extraData,
                      const std::vector<uint8_t>& data, int level, const CodingOptions& coding,
                      EntryCipher* cipher, EntrySpec& spec) {
  EntryEncoder encoder(level, false, coding);
  PackFileSubBlock(kind, extraData, data, encoder, spec);
  return cipher == nullptr || EncryptSubBlock(*cipher, spec);
}

bool EncryptSubBlock(EntryCipher& cipher, EntrySpec& spec) {
  if (spec.data.empty()) return true;
  // Saved because BeginEntry can rewrite needVersion; the higher of this and the cipher's version
  // is kept.
  uint8_t packedVersion = spec.needVersion;
  if (!cipher.BeginEntry(spec)) return false;
  // The version names the decoder as well as the cipher.
  if (packedVersion > spec.needVersion) spec.needVersion = packedVersion;
  size_t plainSize = spec.data.size();
  // The buffer grows to whole cipher blocks; EncryptPadded gets the unpadded length, and
  // packedSize then counts the padded bytes.
  spec.data.resize(CipherPadded(plainSize));
  cipher.EncryptPadded(spec.data.data(), plainSize);
  spec.packedSize = spec.data.size();
  return true;
}

}  // namespace zeq
