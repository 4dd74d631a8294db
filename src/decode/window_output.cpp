// Handing decoded window bytes on to the sink, with filtered regions
// replaced by their filters' output.
#include "decode/lz_decoder.h"

namespace zeq {

void LzDecoder::FlushWindow() {
  uint32_t border = flushedPos;
  if (HasPendingFilters() && !FlushFilteredRegions(border)) {
    flushedPos = border;
    return;
  }
  FlushRange(border, writePos);
  flushedPos = writePos;
}

void LzDecoder::FlushRange(uint32_t start, uint32_t end) {
  if (end >= start) {
    EmitBytes(window + start, end - start);
  } else {
    EmitBytes(window + start, kWindowSize - start);
    EmitBytes(window, end);
  }
}

void LzDecoder::EmitBytes(const uint8_t* data, uint32_t size) {
  if (outputCount >= outputLimit) return;
  int64_t left = outputLimit - outputCount;
  sink->WriteUnpacked(data, size < left ? size : static_cast<size_t>(left));
  outputCount += size;
}

}  // namespace zeq
