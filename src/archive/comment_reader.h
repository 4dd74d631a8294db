// The archive comment (the installer's script) and the data of sub-blocks:
// unpacked through a pipe and decoder of their own, so that the extraction's
// solid state is never touched.
#pragma once

#include <cstdint>

#include "base/dyn_array.h"

namespace zeq {

class ArchiveReader;
class DiskFile;

// Message ids of the sub-block reports; the table has no text for them, so
// they show nothing, but a message block may give them one.
inline constexpr int32_t kMsgSubBlockHeaderCheck = 1135;
inline constexpr int32_t kMsgSubBlockUnsupported = 1136;
inline constexpr int32_t kMsgSubBlockCrc = 1137;

// Reads the archive comment into `text` (and its UTF-16 form into `wide`
// when given). True when at least one byte was read. The reader's file
// position is the same afterwards. An old-form comment gives no text.
bool ReadComment(ArchiveReader& reader, DynArray<uint8_t>& text, DynArray<char16_t>* wide);

// Reads the current sub-block (a "CMT" one) as the comment: narrow bytes as
// they are, or UTF-16 turned into ANSI when bit 0 of its attributes is set.
// Returns the text's length, 0 on failure.
int32_t ReadNewComment(ArchiveReader& reader, DynArray<uint8_t>& text, DynArray<char16_t>* wide);

// Unpacks the data of the current sub-block (reader.subEntry) into `array`
// (resized to the unpacked size) or, without an array, into `file`; without
// either the data is unpacked and checked only. Encrypted data is decrypted
// with the reader options' password. False when the header or the data is
// damaged (a wrong password fails the data's check), the method is not
// supported, or the data is encrypted and no password is known.
bool ReadSubBlockData(ArchiveReader& reader, DynArray<uint8_t>* array, DiskFile* file);

}  // namespace zeq
