/*
 * Turns a comment file into CommentText and packs that text into the "CMT" sub-block. A leading
 * byte order mark decides the encoding, and a narrow text can be widened to UTF-16LE through the
 * platform's ANSI conversion. The sub-block keeps its CRC and unpacked size over the text itself.
 * Its data is compressed only when the encoder does better than storing.
 */
#include "zeqpack/lib/archive/comment_block.h"

#include "base/charset.h"
#include "crypto/crc32.h"
#include "zeqpack/lib/archive/archive_writer.h"

namespace zeq {

namespace {

constexpr uint8_t kCreatorWindows = 2;
// Bit 0 of a comment sub-block's attributes: the text is UTF-16.
constexpr uint32_t kCommentUtf16 = 1;

bool StartsWith(const std::vector<uint8_t>& data, std::initializer_list<uint8_t> prefix) {
  if (data.size() < prefix.size()) return false;
  size_t i = 0;
  for (uint8_t b : prefix)
    if (data[i++] != b) return false;
  return true;
}

}  // namespace

bool PrepareComment(const std::vector<uint8_t>& file, bool wantUtf16, CommentText& out) {
  out = CommentText{};
  if (StartsWith(file, {0xFF, 0xFE})) {
    // The bytes after the UTF-16 mark are taken as they are, without conversion.
    out.bytes.assign(file.begin() + 2, file.end());
    out.utf16 = true;
    return true;
  }
  size_t skip = StartsWith(file, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
  out.bytes.assign(file.begin() + static_cast<std::ptrdiff_t>(skip), file.end());
  if (!wantUtf16) return true;

  // A zero byte would end the text early: the script never holds one.
  std::string narrow(out.bytes.begin(), out.bytes.end());
  if (narrow.find('\0') != std::string::npos) return false;
  // This buffer holds one unit per narrow byte plus the terminator that the unit count below stops
  // at.
  std::vector<char16_t> wide(narrow.size() + 1);
  if (!AnsiToWide(narrow.c_str(), wide.data(), wide.size())) return false;
  size_t units = 0;
  while (wide[units] != 0) ++units;
  out.bytes.resize(units * 2);
  WideToLeBytes(wide.data(), out.bytes.data(), units);
  out.utf16 = true;
  return true;
}

EntrySpec CommentSubBlock(const CommentText& text, int level, const CodingOptions& coding) {
  EntrySpec spec;
  spec.type = BlockType::Sub;
  spec.name = "CMT";
  spec.creatorOs = kCreatorWindows;
  spec.attributes = text.utf16 ? kCommentUtf16 : 0;
  spec.unpackedSize = text.bytes.size();
  spec.dataCrc = Crc32Of(text.bytes.data(), text.bytes.size());
  spec.method = kMethodStored;
  spec.needVersion = kStoredVersion;
  spec.data = text.bytes;
  // An empty text or level 0 skips the encoder, leaving the stored defaults set above.
  if (level > 0 && !text.bytes.empty()) {
    // A fresh encoder: the comment is no part of a solid stream.
    EntryEncoder encoder(level, false, coding);
    PackedEntry packed;
    encoder.Encode(text.bytes.data(), text.bytes.size(), packed);
    if (!packed.Stored()) {
      spec.method = packed.method;
      spec.needVersion = packed.needVersion;
      spec.data = std::move(packed.packed);
    }
  }
  // The size is set explicitly so that it follows whichever data was chosen.
  spec.packedSize = spec.data.size();
  return spec;
}

}  // namespace zeq
