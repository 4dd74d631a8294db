// Compresses a file into one raw PPM block stream (header, coded data, end
// escape) and back, for whole-process timing against other compressors.
//   ppm_tool c ORDER MEGABYTES IN OUT
//   ppm_tool d IN OUT
//   ppm_tool defaults        (prints the encoder's default order and megabytes)
//   ppm_tool best            (the order and megabytes the best level gives text)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decode/ppm_model.h"
#include "zeqpack/lib/coding/entry_encoder.h"
#include "zeqpack/lib/ppm/ppm_encoder.h"

namespace {

bool ReadAll(const char* name, std::vector<uint8_t>& data) {
  FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return false;
  uint8_t buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  return true;
}

bool WriteAll(const char* name, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(name, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

class MemorySource : public zeq::PpmByteSource {
 public:
  explicit MemorySource(const std::vector<uint8_t>& data)
      : p_(data.data()), end_(p_ + data.size()) {}
  uint8_t FetchByte() override { return p_ < end_ ? *p_++ : 0; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

int Compress(int order, int megabytes, const char* in, const char* out) {
  std::vector<uint8_t> data, packed;
  if (!ReadAll(in, data)) return 2;
  packed.reserve(data.size() / 3 + 64);
  zeq::PpmEncoder enc(&packed);
  if (!enc.StartBlock(true, {order, megabytes}) || !enc.EncodeLiterals(data.data(), data.size()) ||
      !enc.EncodeEndOfData()) {
    std::fprintf(stderr, "encoding failed\n");
    return 1;
  }
  return WriteAll(out, packed) ? 0 : 2;
}

int Decompress(const char* in, const char* out) {
  std::vector<uint8_t> packed;
  if (!ReadAll(in, packed)) return 2;
  FILE* f = std::fopen(out, "wb");
  if (f == nullptr) return 2;
  static zeq::PpmModel model;
  MemorySource src(packed);
  int32_t escape = 2;
  if (!model.StartPpmBlock(src, escape)) return 1;
  // Output in chunks, as the decoder's window would hand it on.
  static uint8_t chunk[1 << 16];
  size_t used = 0;
  for (;;) {
    int c = model.DecodePpmChar();
    if (c < 0) return 1;
    if (c == escape) {
      int n = model.DecodePpmChar();
      if (n == 2) break;
      if (n < 0) return 1;
    }
    chunk[used++] = static_cast<uint8_t>(c);
    if (used == sizeof(chunk)) {
      if (std::fwrite(chunk, 1, used, f) != used) return 2;
      used = 0;
    }
  }
  bool ok = std::fwrite(chunk, 1, used, f) == used;
  return std::fclose(f) == 0 && ok ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "c") == 0) {
    return Compress(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], argv[5]);
  }
  if (argc == 4 && std::strcmp(argv[1], "d") == 0) return Decompress(argv[2], argv[3]);
  if (argc == 2 && std::strcmp(argv[1], "defaults") == 0) {
    zeq::PpmOptions defaults;
    std::printf("%d %d\n", defaults.order, defaults.memoryMb);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "best") == 0) {
    zeq::CodingOptions coding;
    std::printf("%d %d\n", coding.bestText.order, coding.bestText.memoryMb);
    return 0;
  }
  std::fprintf(stderr, "usage: ppm_tool c ORDER MEGABYTES IN OUT | ppm_tool d IN OUT\n");
  return 2;
}
