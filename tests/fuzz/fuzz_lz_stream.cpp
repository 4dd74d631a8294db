// The LZ/PPM/filter decoder over arbitrary packed bytes: it must end without
// reading or writing outside its buffers and without hanging. One decoder
// serves every input (a new one clears a 4 MiB window and its tables); the
// part of its window an input wrote is cleared after it, so that every run
// starts alike.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/frontend.h"
#include "decode/lz_decoder.h"
#include "fuzz/support/run_end.h"

namespace {

class Source : public zeq::PackedSource {
 public:
  void Reset(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
    pos_ = 0;
  }
  int32_t ReadPacked(uint8_t* buffer, int32_t count) override {
    size_t n =
        size_ - pos_ < static_cast<size_t>(count) ? size_ - pos_ : static_cast<size_t>(count);
    if (n > 0) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
};

class Sink : public zeq::UnpackedSink {
 public:
  void WriteUnpacked(const uint8_t*, size_t size) override { total += size; }
  size_t total = 0;
};

// Unpacked bytes allowed per entry: enough for every seed, small enough that
// long matches do not slow the search down.
constexpr int64_t kOutputLimit = 1 << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static Source source;
  static Sink sink;
  static zeq::LzDecoder* decoder = new zeq::LzDecoder(source, sink);
  // First byte: 1 picks version 36, 4 splits the rest in two entries (the
  // first one's length in the next two bytes), 2 makes the second one
  // continue the first's state.
  const int32_t version = (data[0] & 1) ? 36 : 29;
  const bool solid = (data[0] & 2) != 0;
  const uint8_t* rest = data + 1;
  size_t restSize = size - 1;
  size_t first = restSize;
  if ((data[0] & 4) != 0 && restSize >= 2) {
    const size_t asked = rest[0] | (static_cast<size_t>(rest[1]) << 8);
    rest += 2;
    restSize -= 2;
    first = asked < restSize ? asked : restSize;
  }
  zeq::fuzz::RunOneInput([&] {
    source.Reset(rest, first);
    decoder->outputLimit = kOutputLimit;
    decoder->DecodeEntry(version, false);
    if (first < restSize) {
      source.Reset(rest + first, restSize - first);
      decoder->outputLimit = kOutputLimit;
      decoder->DecodeEntry(version, solid);
    }
  });
  // Entries start at the window's start and write onwards: what an input
  // wrote lies within its output so far, plus a copy's overshoot.
  const uint64_t written =
      sink.total + ((decoder->writePos - decoder->flushedPos) & zeq::kWindowMask);
  const uint64_t dirty = written + 2 * zeq::kMaxPpmMatch + 64;
  std::memset(decoder->window, 0, dirty < zeq::kWindowSize ? dirty : zeq::kWindowSize);
  sink.total = 0;
  return 0;
}
