// Reproducible test data: xorshift bytes over an alphabet of the given size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeq::test {

inline std::vector<uint8_t> PseudoRandomBytes(size_t n, uint32_t seed, uint32_t alphabet = 256) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x % alphabet);
  }
  return v;
}

}  // namespace zeq::test
