// Raw-stream coder for whole-process comparisons of the mixed stream kinds:
// an 8-byte little-endian size, then the packed data of one entry.
//   mixed_tool lz LEVEL input output        plain LZ
//   mixed_tool x86 LEVEL input output       LZ over the x86 call filter
//   mixed_tool ppm ORDER MEGABYTES input output
//   mixed_tool d input output
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decode/lz_decoder.h"
#include "zeqpack/lib/lz_encoder.h"
#include "zeqpack/lib/mixed_stream_writer.h"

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

int Decode(const char* in, const char* out) {
  FILE* packed = std::fopen(in, "rb");
  FILE* f = std::fopen(out, "wb");
  if (packed == nullptr || f == nullptr) return 2;
  uint8_t head[8];
  if (std::fread(head, 1, 8, packed) != 8) return 1;
  uint64_t size = 0;
  for (int i = 0; i < 8; ++i) size |= uint64_t{head[i]} << (8 * i);
  FileSource src(packed);
  FileSink sink(f);
  zeq::LzDecoder dec(src, sink);
  dec.outputLimit = static_cast<int64_t>(size);
  dec.DecodeEntry(29, false);
  if (sink.failed || dec.outputCount != static_cast<int64_t>(size)) {
    std::fprintf(stderr, "decoding failed\n");
    return 1;
  }
  return std::fclose(f) == 0 ? 0 : 2;
}

int Usage() {
  std::fprintf(stderr,
               "usage: mixed_tool lz|x86 LEVEL in out | mixed_tool ppm ORDER MB in out | "
               "mixed_tool d in out\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "d") == 0) return Decode(argv[2], argv[3]);
  bool ppm = argc == 6 && std::strcmp(argv[1], "ppm") == 0;
  if (!ppm && argc != 5) return Usage();
  const char* inName = argv[argc - 2];
  const char* outName = argv[argc - 1];
  std::vector<uint8_t> in;
  if (!ReadFile(inName, in)) {
    std::perror(inName);
    return 2;
  }
  std::vector<uint8_t> packed(8);
  for (int i = 0; i < 8; ++i) packed[i] = static_cast<uint8_t>(uint64_t{in.size()} >> (8 * i));
  zeq::MixedStreamWriter writer;
  bool ok = true;
  if (ppm) {
    ok = writer.EncodeWithPpm(in.data(), in.size(), {std::atoi(argv[2]), std::atoi(argv[3])}, false,
                              packed);
  } else if (std::strcmp(argv[1], "lz") == 0) {
    zeq::LzEncoder enc(std::atoi(argv[2]));
    enc.Encode(in.data(), in.size(), false, packed);
  } else if (std::strcmp(argv[1], "x86") == 0) {
    ok = writer.EncodeWithFilter({zeq::KindX86Call}, in.data(), in.size(), std::atoi(argv[2]),
                                 false, packed);
  } else {
    return Usage();
  }
  if (!ok) {
    std::fprintf(stderr, "encoding failed\n");
    return 1;
  }
  FILE* out = std::fopen(outName, "wb");
  if (out == nullptr) return 2;
  bool written = std::fwrite(packed.data(), 1, packed.size(), out) == packed.size();
  return std::fclose(out) == 0 && written ? 0 : 2;
}
