// The raw stream of the benchmark tools: an 8-byte little-endian size, then
// the packed data of one entry. File helpers and the decoding side shared by
// every tool that writes such streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "decode/lz_decoder.h"

namespace zeq::bench {

inline bool ReadFile(const char* name, std::vector<uint8_t>& data) {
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

// The size header that starts a stream.
inline std::vector<uint8_t> RawStreamHeader(uint64_t size) {
  std::vector<uint8_t> head(8);
  for (int i = 0; i < 8; ++i) head[i] = static_cast<uint8_t>(size >> (8 * i));
  return head;
}

class FileSource : public PackedSource {
 public:
  explicit FileSource(FILE* f) : f_(f) {}
  int32_t ReadPacked(uint8_t* buffer, int32_t count) override {
    size_t n = std::fread(buffer, 1, static_cast<size_t>(count), f_);
    return std::ferror(f_) ? -1 : static_cast<int32_t>(n);
  }

 private:
  FILE* f_;
};

class FileSink : public UnpackedSink {
 public:
  explicit FileSink(FILE* f) : f_(f) {}
  void WriteUnpacked(const uint8_t* data, size_t size) override {
    if (std::fwrite(data, 1, size, f_) != size) failed = true;
  }
  bool failed = false;

 private:
  FILE* f_;
};

// Decodes stream `in` into file `out`; the process exit status.
inline int DecodeRawStream(const char* in, const char* out) {
  FILE* packed = std::fopen(in, "rb");
  if (packed == nullptr) {
    std::perror(in);
    return 2;
  }
  FILE* f = std::fopen(out, "wb");
  if (f == nullptr) {
    std::perror(out);
    return 2;
  }
  uint8_t head[8];
  if (std::fread(head, 1, 8, packed) != 8) return 1;
  uint64_t size = 0;
  for (int i = 0; i < 8; ++i) size |= uint64_t{head[i]} << (8 * i);
  FileSource src(packed);
  FileSink sink(f);
  LzDecoder dec(src, sink);
  dec.outputLimit = static_cast<int64_t>(size);
  dec.DecodeEntry(29, false);
  if (sink.failed || dec.outputCount < static_cast<int64_t>(size)) {
    std::fprintf(stderr, "decoding failed\n");
    return 1;
  }
  return std::fclose(f) == 0 ? 0 : 2;
}

}  // namespace zeq::bench
