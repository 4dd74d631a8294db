// Hex helpers for the known-answer tables of the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeq::test {

// Reads two hex digits per byte; an odd last digit is ignored because the loop needs a full pair,
// so "abc" yields one byte.
inline std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

inline std::string ToHex(const uint8_t* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < size; ++i) {
    // High nibble first in lowercase digits, so byte 0x3F becomes "3f".
    s += digits[data[i] >> 4];
    s += digits[data[i] & 15];
  }
  return s;
}

}  // namespace zeq::test
