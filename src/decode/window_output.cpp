// Handing decoded window bytes on to the sink, with filtered regions
// replaced by their filters' output.
#include "decode/lz_decoder.h"

namespace zeq {

namespace {

// Plain ranges go through the decoder's limited output; filter output goes
// to the sink as it is. Both advance the count the filters see.
class WindowTarget final : public FilterFlushTarget {
 public:
  WindowTarget(LzDecoder& decoder, uint64_t& count) : decoder_(decoder), count_(count) {}

  void FlushRange(uint32_t from, uint32_t to) override {
    decoder_.outputCount = static_cast<int64_t>(count_);
    decoder_.FlushRange(from, to);
    count_ = static_cast<uint64_t>(decoder_.outputCount);
  }
  void WriteFiltered(const uint8_t* data, uint32_t size) override {
    decoder_.sink->WriteUnpacked(data, size);
  }

 private:
  LzDecoder& decoder_;
  uint64_t& count_;
};

}  // namespace

void LzDecoder::FlushWindow() {
  if (!HasPendingFilters()) {
    FlushRange(flushedPos, writePos);
    flushedPos = writePos;
    return;
  }
  uint64_t count = static_cast<uint64_t>(outputCount);
  WindowTarget target(*this, count);
  flushedPos = filters.FlushWindow(machine, window, flushedPos, writePos, count, target);
  outputCount = static_cast<int64_t>(count);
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
