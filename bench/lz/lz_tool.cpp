// Compresses or decompresses a file with the LZ codec as a raw stream (an
// 8-byte little-endian size, then the packed data), for whole-process
// comparisons with other compressors.
//   zeq_lz c [-1..-5 | -p
//   rowBits,ways4,ways8,nice,lazySteps,optimal,holdLength[,skipLength[,takeNice]]] input output
//   zeq_lz d input output
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decode/lz_decoder.h"
#include "zeqpack/lib/lz_encoder.h"

namespace {

bool ReadFile(const char* name, std::vector<uint8_t>& data) {
  FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return false;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  data.resize(size > 0 ? static_cast<size_t>(size) : 0);
  bool ok = std::fread(data.data(), 1, data.size(), f) == data.size();
  std::fclose(f);
  return ok;
}

class FileSource : public zeq::PackedSource {
 public:
  explicit FileSource(FILE* f) : f_(f) {}
  int32_t ReadPacked(uint8_t* buffer, int32_t count) override {
    size_t n = std::fread(buffer, 1, static_cast<size_t>(count), f_);
    return std::ferror(f_) ? -1 : static_cast<int32_t>(n);
  }

 private:
  FILE* f_;
};

class FileSink : public zeq::UnpackedSink {
 public:
  explicit FileSink(FILE* f) : f_(f) {}
  void WriteUnpacked(const uint8_t* data, size_t size) override {
    if (std::fwrite(data, 1, size, f_) != size) failed = true;
  }
  bool failed = false;

 private:
  FILE* f_;
};

int Usage() {
  std::fprintf(stderr,
               "usage: zeq_lz c [-1..-5 | -p rowBits,ways4,ways8,nice,lazySteps,optimal,"
               "holdLength[,skipLength[,takeNice]]] input output | zeq_lz d input output\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  bool compress = std::strcmp(argv[1], "c") == 0;
  int arg = 2;
  zeq::LzEncoder::Params params = zeq::LzEncoder::ParamsForLevel(zeq::LzEncoder::kDefaultLevel);
  if (compress && std::strcmp(argv[arg], "-p") == 0 && arg + 1 < argc) {
    // Parameters of their own, for tuning the levels.
    unsigned v[9] = {};
    if (std::sscanf(argv[arg + 1], "%u,%u,%u,%u,%u,%u,%u,%u,%u", &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5], &v[6], &v[7], &v[8]) < 7) {
      return Usage();
    }
    params = {v[0], v[1], v[2], v[3], v[4], v[5] != 0, v[6], v[7], v[8] != 0};
    arg += 2;
  } else if (compress && argv[arg][0] == '-') {
    params = zeq::LzEncoder::ParamsForLevel(std::atoi(argv[arg++] + 1));
  }
  if (arg + 2 != argc) return Usage();
  std::vector<uint8_t> in;
  FILE* packed = nullptr;
  if (compress ? !ReadFile(argv[arg], in) : (packed = std::fopen(argv[arg], "rb")) == nullptr) {
    std::perror(argv[arg]);
    return 1;
  }
  FILE* out = std::fopen(argv[arg + 1], "wb");
  if (out == nullptr) {
    std::perror(argv[arg + 1]);
    return 1;
  }
  if (compress) {
    std::vector<uint8_t> packed(8);
    uint64_t size = in.size();
    for (int i = 0; i < 8; ++i) packed[i] = static_cast<uint8_t>(size >> (8 * i));
    zeq::LzEncoder enc(params);
    enc.Encode(in.data(), in.size(), false, packed);
    std::fwrite(packed.data(), 1, packed.size(), out);
  } else {
    uint8_t head[8];
    if (std::fread(head, 1, 8, packed) != 8) return 1;
    uint64_t size = 0;
    for (int i = 0; i < 8; ++i) size |= uint64_t{head[i]} << (8 * i);
    FileSource src(packed);
    FileSink sink(out);
    zeq::LzDecoder dec(src, sink);
    dec.outputLimit = static_cast<int64_t>(size);
    dec.DecodeEntry(29, false);
    if (sink.failed || dec.outputCount < static_cast<int64_t>(size)) {
      std::fprintf(stderr, "decoding failed\n");
      return 1;
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
