// Classifies file contents from their first bytes: executables whose x86
// branch targets a filter can make absolute, uncompressed pictures and PCM
// sound whose samples a filter can turn into small differences, and text,
// which a context model codes better than LZ. Everything else is plain data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zeqpack/lib/coding/mixed_stream_writer.h"

namespace zeq {

enum class ContentKind : uint8_t { Generic, Executable, Picture, Sound, Text };

struct ContentProbe {
  ContentKind kind = ContentKind::Generic;
  // The filter that suits the data (Executable, Picture, Sound).
  bool hasFilter = false;
  FilterSpec filter;
  // A second filter worth trying when the first does not pay (Delta for
  // pictures and sound).
  bool hasAlternative = false;
  FilterSpec alternative;
};

// Text: at least this share (in percent) of the sampled bytes are printable
// ASCII, tabs, line ends or parts of well-formed UTF-8 sequences, and none is 0.
inline constexpr int kTextSharePercent = 95;
// Bytes looked at for the text test.
inline constexpr size_t kTextSample = 64 * 1024;

ContentProbe ProbeContent(const uint8_t* data, size_t size);

// Share of text-like bytes in `data` (0..100), as the text test counts them.
int TextShare(const uint8_t* data, size_t size);

const char* ContentKindName(ContentKind kind);

}  // namespace zeq
