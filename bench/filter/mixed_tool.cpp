// Raw-stream coder for whole-process comparisons of the mixed stream kinds:
// an 8-byte little-endian size, then the packed data of one entry.
//   mixed_tool lz LEVEL input output        plain LZ
//   mixed_tool x86 LEVEL input output       LZ over the x86 call filter
//   mixed_tool ppm ORDER MEGABYTES input output [MATCHMIN]   (long matches of MATCHMIN+ bytes)
//   mixed_tool d input output
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../common/raw_stream.h"
#include "zeqpack/lib/coding/mixed_stream_writer.h"
#include "zeqpack/lib/lz/lz_encoder.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: mixed_tool lz|x86 LEVEL in out | mixed_tool ppm ORDER MB in out | "
               "mixed_tool d in out\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "d") == 0)
    return zeq::bench::DecodeRawStream(argv[2], argv[3]);
  bool ppm = (argc == 6 || argc == 7) && std::strcmp(argv[1], "ppm") == 0;
  if (!ppm && argc != 5) return Usage();
  const char* inName = argv[ppm ? 4 : 3];
  const char* outName = argv[ppm ? 5 : 4];
  uint32_t matchMin = argc == 7 ? static_cast<uint32_t>(std::atoi(argv[6])) : 0;
  zeq::bench::InputFile in;
  if (!in.Open(inName)) {
    std::perror(inName);
    return 2;
  }
  std::vector<uint8_t> packed = zeq::bench::RawStreamHeader(in.size());
  packed.reserve(in.size() / 2);
  zeq::MixedStreamWriter writer;
  bool ok = true;
  if (ppm) {
    ok = writer.EncodeWithPpm(in.data(), in.size(),
                              {std::atoi(argv[2]), std::atoi(argv[3]), matchMin}, false, packed);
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
