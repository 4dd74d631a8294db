// The raw stream of the benchmark tools: an 8-byte little-endian size, then
// the packed data of one entry. File helpers and the decoding side shared by
// every tool that writes such streams.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "decode/lz_decoder.h"

namespace zeq::bench {

// The whole of an input file, mapped rather than read into a buffer: the
// tools measure their codec, not the copying of its input.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() {
    if (size_ != 0) munmap(const_cast<uint8_t*>(data_), size_);
  }

  bool Open(const char* name) {
    int fd = open(name, O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok && st.st_size > 0) {
      void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      ok = p != MAP_FAILED;
      if (ok) {
        data_ = static_cast<const uint8_t*>(p);
        size_ = static_cast<size_t>(st.st_size);
        madvise(p, size_, MADV_SEQUENTIAL);
      }
    }
    close(fd);
    return ok;
  }
  const uint8_t* data() const { return size_ != 0 ? data_ : reinterpret_cast<const uint8_t*>(""); }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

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
    std::fclose(packed);
    return 2;
  }
  uint8_t head[8];
  if (std::fread(head, 1, 8, packed) != 8) {
    std::fclose(packed);
    std::fclose(f);
    return 1;
  }
  uint64_t size = 0;
  for (int i = 0; i < 8; ++i) size |= uint64_t{head[i]} << (8 * i);
  FileSource src(packed);
  FileSink sink(f);
  LzDecoder dec(src, sink);
  dec.outputLimit = static_cast<int64_t>(size);
  dec.DecodeEntry(29, false);
  std::fclose(packed);
  if (sink.failed || dec.outputCount < static_cast<int64_t>(size)) {
    std::fprintf(stderr, "decoding failed\n");
    return 1;
  }
  return std::fclose(f) == 0 ? 0 : 2;
}

}  // namespace zeq::bench
