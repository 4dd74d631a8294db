// Made-up file contents for the archiver and extraction tests: text-like,
// random, and longer than the LZ window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zeq::test {

// The bytes of a string, as the encoders take them.
inline const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// Words from a small made-up vocabulary: compresses like prose.
inline std::string TextLike(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> words(400);
  for (auto& w : words) {
    size_t n = 2 + rng() % 9;
    for (size_t i = 0; i < n; ++i) w += static_cast<char>('a' + rng() % 26);
  }
  std::string out;
  out.reserve(size + 16);
  while (out.size() < size) {
    out += words[rng() % words.size()];
    out += rng() % 12 == 0 ? '\n' : ' ';
  }
  out.resize(size);
  return out;
}

inline std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

// More than the 4 MiB window, with a stretch repeated from almost a window
// back: the decoder wraps, and copies reach across the window's end.
inline std::string BeyondWindow() {
  std::string a = TextLike(1 << 20, 11);
  return a + RandomBytes((3 << 20) - 4096, 12) + a + TextLike(3 << 19, 13);
}

}  // namespace zeq::test
