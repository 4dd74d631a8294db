// The sub-blocks written right after a file's entry: its streams ("STM",
// the stream name in the header's extra data) and, on request, a security
// descriptor ("ACL"). Each is packed on its own, never as part of a solid
// stream.
#pragma once

#include <cstdint>
#include <vector>

#include "zeqpack/lib/archive/archive_writer.h"
#include "zeqpack/lib/coding/entry_encoder.h"

namespace zeq {

class EntryCipher;

inline constexpr char kStreamSubBlock[] = "STM";
inline constexpr char kSecuritySubBlock[] = "ACL";

// Encrypts the sub-block's packed data in place (padded to whole cipher
// blocks) and marks it; an empty one stays as it is. False when the cipher
// gets no random salt.
bool EncryptSubBlock(EntryCipher& cipher, EntrySpec& spec);

// `kind` is kStreamSubBlock or kSecuritySubBlock. The data is stored when
// `encoder` (not solid) stores it or packing does not pay, else packed by it.
// The encoder's tables are large: a builder keeps one for all its sub-blocks.
void PackFileSubBlock(const char* kind, const std::vector<uint8_t>& extraData,
                      const std::vector<uint8_t>& data, EntryEncoder& encoder, EntrySpec& spec);

// The same with an encoder of its own at `level` (0 stores); with a cipher
// the sub-block is then encrypted (with a salt of its own when the cipher
// makes salts). False when the cipher gets no random salt.
bool MakeFileSubBlock(const char* kind, const std::vector<uint8_t>& extraData,
                      const std::vector<uint8_t>& data, int level, const CodingOptions& coding,
                      EntryCipher* cipher, EntrySpec& spec);

}  // namespace zeq
