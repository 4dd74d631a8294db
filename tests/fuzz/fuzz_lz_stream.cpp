// The LZ/PPM/filter decoder over arbitrary packed bytes: it must end without
// reading or writing outside its buffers and without hanging.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/frontend.h"
#include "decode/lz_decoder.h"

namespace {

class Source : public zeq::PackedSource {
 public:
  Source(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int32_t ReadPacked(uint8_t* buffer, int32_t count) override {
    size_t n =
        size_ - pos_ < static_cast<size_t>(count) ? size_ - pos_ : static_cast<size_t>(count);
    std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class Sink : public zeq::UnpackedSink {
 public:
  void WriteUnpacked(const uint8_t*, size_t size) override { total += size; }
  size_t total = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // First byte: the version and whether the entry is solid; then a second
  // entry continues from the first so that solid state is exercised too.
  const int32_t version = (data[0] & 1) ? 36 : 29;
  const size_t half = (size - 1) / 2;
  Source first(data + 1, half);
  Source second(data + 1 + half, size - 1 - half);
  Sink sink;
  zeq::LzDecoder decoder(first, sink);
  decoder.outputLimit = 1 << 20;
  decoder.DecodeEntry(version, false);
  zeq::LzDecoder solidDecoder(second, sink);
  solidDecoder.outputLimit = 1 << 20;
  solidDecoder.DecodeEntry(version, (data[0] & 2) != 0);
  return 0;
}
