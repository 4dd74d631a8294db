#include "zeqpack/lib/coding/content_probe.h"

#include <algorithm>

namespace zeq {

namespace {

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

constexpr uint16_t kElfI386 = 3;
constexpr uint16_t kElfX86_64 = 62;
constexpr uint16_t kPeI386 = 0x14C;
constexpr uint16_t kPeAmd64 = 0x8664;

bool IsX86Executable(const uint8_t* d, size_t size) {
  if (size >= 20 && d[0] == 0x7F && d[1] == 'E' && d[2] == 'L' && d[3] == 'F' && d[5] == 1) {
    uint16_t machine = U16(d + 18);
    return machine == kElfI386 || machine == kElfX86_64;
  }
  if (size >= 0x40 && d[0] == 'M' && d[1] == 'Z') {
    uint32_t pe = U32(d + 0x3C);
    if (pe > size - 6 || size < 6) return false;
    if (d[pe] != 'P' || d[pe + 1] != 'E' || d[pe + 2] != 0 || d[pe + 3] != 0) return false;
    uint16_t machine = U16(d + pe + 4);
    return machine == kPeI386 || machine == kPeAmd64;
  }
  return false;
}

// Uncompressed 24- or 32-bit bitmaps.
bool ProbeBitmap(const uint8_t* d, size_t size, ContentProbe& p) {
  if (size < 54 || d[0] != 'B' || d[1] != 'M') return false;
  uint32_t pixels = U32(d + 10);
  uint32_t dib = U32(d + 14);
  if (dib < 40 || pixels >= size) return false;
  int32_t width = static_cast<int32_t>(U32(d + 18));
  uint16_t bits = U16(d + 28);
  uint32_t compression = U32(d + 30);
  if (width <= 0 || width > (1 << 20)) return false;
  const bool plain = compression == 0 || (compression == 3 && bits == 32);
  if (!plain || (bits != 24 && bits != 32)) return false;
  const uint32_t bytesPerPixel = bits / 8;
  const uint32_t row = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
  p.kind = ContentKind::Picture;
  p.hasFilter = true;
  p.filter.kind = KindDelta;
  p.filter.channels = bytesPerPixel;
  // Rows of three-byte pixels without padding that breaks the pixel grid
  // suit the picture filter; its channel order follows the pixel data.
  if (bytesPerPixel == 3 && row % 3 == 0 && row >= 6) {
    p.hasAlternative = true;
    p.alternative = p.filter;
    p.filter = FilterSpec{};
    p.filter.kind = KindRgb;
    p.filter.width = row;
    p.filter.red = pixels % 3;
  }
  return true;
}

// PCM sound in a RIFF container.
bool ProbeWave(const uint8_t* d, size_t size, ContentProbe& p) {
  if (size < 44 || U32(d) != 0x46464952 || U32(d + 8) != 0x45564157) return false;  // RIFF WAVE
  size_t at = 12;
  while (at + 8 <= size && at < 4096) {
    uint32_t id = U32(d + at);
    uint32_t length = U32(d + at + 4);
    if (id == 0x20746D66 && length >= 16 && at + 8 + 16 <= size) {  // "fmt "
      uint16_t format = U16(d + at + 8);
      uint16_t align = U16(d + at + 20);
      if ((format != 1 && format != 0xFFFE) || align == 0 || align > 32) return false;
      p.kind = ContentKind::Sound;
      p.hasFilter = true;
      p.filter.kind = KindAudio;
      p.filter.channels = align;
      p.hasAlternative = true;
      p.alternative.kind = KindDelta;
      p.alternative.channels = align;
      return true;
    }
    at += 8 + length + (length & 1);
  }
  return false;
}

}  // namespace

int TextShare(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t good = 0;
  size_t i = 0;
  while (i < size) {
    uint8_t c = data[i];
    if (c == 0) return 0;
    if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      ++good;
      ++i;
      continue;
    }
    // A well-formed UTF-8 sequence counts with all its bytes; one cut off by
    // the end of the sample is not held against the text.
    size_t more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    if (more != 0 && c >= 0xC2 && c <= 0xF4) {
      size_t j = 1;
      while (j <= more && i + j < size && (data[i + j] & 0xC0) == 0x80) ++j;
      if (j == more + 1 || i + j == size) {
        good += j;
        i += j;
        continue;
      }
    }
    ++i;
  }
  return static_cast<int>(good * 100 / size);
}

ContentProbe ProbeContent(const uint8_t* data, size_t size) {
  ContentProbe p;
  if (IsX86Executable(data, size)) {
    p.kind = ContentKind::Executable;
    p.hasFilter = true;
    // Files too large for trials take the call filter alone: on large x86
    // and x86-64 programs and libraries (ELF and PE) it codes 0.1 to 0.7 %
    // smaller than with jumps as well, and restores faster.
    p.filter.kind = KindX86Call;
    p.hasAlternative = true;
    p.alternative.kind = KindX86CallJump;
    return p;
  }
  if (ProbeBitmap(data, size, p) || ProbeWave(data, size, p)) return p;
  if (TextShare(data, std::min(size, kTextSample)) >= kTextSharePercent) p.kind = ContentKind::Text;
  return p;
}

const char* ContentKindName(ContentKind kind) {
  switch (kind) {
    case ContentKind::Executable:
      return "executable";
    case ContentKind::Picture:
      return "picture";
    case ContentKind::Sound:
      return "sound";
    case ContentKind::Text:
      return "text";
    default:
      return "data";
  }
}

}  // namespace zeq
