// The archive comment as the archiver writes it: a "CMT" sub-block right
// after the main header, so that a reader finds it before the first file.
// An installer runs its comment as its script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zeqpack/lib/coding/entry_encoder.h"

namespace zeq {

struct EntrySpec;

struct CommentText {
  std::vector<uint8_t> bytes;  // narrow (ANSI) text, or UTF-16LE units with `utf16`
  bool utf16 = false;
};

// The text of a comment file: a UTF-8 byte order mark is dropped; a file
// that starts with a UTF-16LE one is taken as UTF-16 (without the mark).
// With `wantUtf16` a narrow text is converted to UTF-16LE units. False when
// the text cannot be converted.
bool PrepareComment(const std::vector<uint8_t>& file, bool wantUtf16, CommentText& out);

// The sub-block that carries the comment: stored at level 0 (or when packing
// does not pay), else compressed at `level`.
EntrySpec CommentSubBlock(const CommentText& text, int level, const CodingOptions& coding = {});

}  // namespace zeq
