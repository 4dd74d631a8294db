// Compresses or decompresses a file with the LZ codec as a raw stream (an
// 8-byte little-endian size, then the packed data), for whole-process
// comparisons with other compressors.
//   zeq_lz c [-1..-5 | -p rowBits,ways4,ways8,nice,lazySteps,optimal,holdLength
//             [,skipLength[,takeNice[,rowBits8]]]] input output
//   zeq_lz d input output
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../common/raw_stream.h"
#include "zeqpack/lib/lz/lz_encoder.h"

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: zeq_lz c [-1..-5 | -p rowBits,ways4,ways8,nice,lazySteps,optimal,"
      "holdLength[,skipLength[,takeNice[,rowBits8]]]] input output | zeq_lz d input output\n");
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
    unsigned v[10] = {};
    if (std::sscanf(argv[arg + 1], "%u,%u,%u,%u,%u,%u,%u,%u,%u,%u", &v[0], &v[1], &v[2], &v[3],
                    &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]) < 7) {
      return Usage();
    }
    params = {v[0], v[1], v[2], v[3], v[4], v[5] != 0, v[6], v[7], v[8] != 0, v[9]};
    arg += 2;
  } else if (compress && argv[arg][0] == '-') {
    params = zeq::LzEncoder::ParamsForLevel(std::atoi(argv[arg++] + 1));
  }
  if (arg + 2 != argc) return Usage();
  if (!compress) return zeq::bench::DecodeRawStream(argv[arg], argv[arg + 1]);
  zeq::bench::InputFile in;
  if (!in.Open(argv[arg])) {
    std::perror(argv[arg]);
    return 1;
  }
  FILE* out = std::fopen(argv[arg + 1], "wb");
  if (out == nullptr) {
    std::perror(argv[arg + 1]);
    return 1;
  }
  std::vector<uint8_t> packed = zeq::bench::RawStreamHeader(in.size());
  packed.reserve(in.size() / 2);
  zeq::LzEncoder enc(params);
  enc.Encode(in.data(), in.size(), false, packed);
  std::fwrite(packed.data(), 1, packed.size(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}
