// The PPM model over arbitrary coded bytes after a valid block header: every
// character it decodes, until it gives up, must stay inside the arena, and it
// must end in bounded time. The first input byte picks the order (and whether
// the block continues the model of the previous input), the rest is the coded
// stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/ppm_model.h"
#include "fuzz/support/run_end.h"

namespace {

class Source : public zeq::PpmByteSource {
 public:
  explicit Source(std::vector<uint8_t> data) : data_(std::move(data)) {}
  uint8_t FetchByte() override { return pos_ < data_.size() ? data_[pos_++] : 0; }

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // A model kept across inputs, as solid entries keep it: a block without the
  // reset flag continues whatever state the last input left.
  static zeq::PpmModel model;
  std::vector<uint8_t> bytes;
  if ((data[0] & 0x80) != 0 && model.HasModel()) {
    bytes = {0x80};
  } else {
    bytes = {static_cast<uint8_t>(0xA0 | (data[0] & 31)), 0};  // reset, 1 MB
  }
  bytes.insert(bytes.end(), data + 1, data + size);
  zeq::fuzz::RunOneInput([&] {
    Source source(std::move(bytes));
    int32_t escape = 2;
    if (!model.StartPpmBlock(source, escape)) return;
    for (int i = 0; i < 1 << 16; ++i) {
      if (model.DecodePpmChar() < 0) break;
    }
  });
  return 0;
}
