// CRC-32 throughput of ours against zlib's crc32 over the same 1 GiB of data
// (a 64 MiB buffer of mixed real-looking bytes, passed over 16 times).
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "crypto/crc32.h"

namespace {

double Seconds(auto&& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  const size_t kBuffer = 64u << 20;
  std::vector<unsigned char> data(kBuffer);
  uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<unsigned char>(x >> 23);
  }
  size_t passes = (mib << 20) / kBuffer;
  if (passes == 0) passes = 1;
  double gib = static_cast<double>(passes * kBuffer) / (1u << 30);

  uint32_t ours = 0, theirs = 0;
  // Warm both up once, then time the best of three rounds each.
  zeq::UpdateCrc32(0xFFFFFFFFu, data.data(), data.size());
  crc32(0, data.data(), static_cast<uInt>(data.size()));
  double tOurs = 1e9, tZlib = 1e9;
  for (int round = 0; round < 3; ++round) {
    double t = Seconds([&] {
      uint32_t c = 0xFFFFFFFFu;
      for (size_t i = 0; i < passes; ++i) c = zeq::UpdateCrc32(c, data.data(), data.size());
      ours = ~c;
    });
    tOurs = t < tOurs ? t : tOurs;
    t = Seconds([&] {
      uLong c = 0;
      for (size_t i = 0; i < passes; ++i) c = crc32(c, data.data(), static_cast<uInt>(data.size()));
      theirs = static_cast<uint32_t>(c);
    });
    tZlib = t < tZlib ? t : tZlib;
  }
  if (ours != theirs) {
    std::printf("MISMATCH ours=%08x zlib=%08x\n", ours, theirs);
    return 1;
  }
  std::printf(
      "crc32 over %.2f GiB: ours %.2f GB/s, zlib %.2f GB/s, ratio ours/zlib %.2f (goal >= 1.0)\n",
      gib, gib / tOurs, gib / tZlib, tZlib / tOurs);
  return 0;
}
