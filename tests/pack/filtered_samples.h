// Made-up pictures, sound and UTF-8 text with the headers the content probe
// looks for.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace zeq::test {

// Writes the low `bytes` bytes of v, least significant first; v = 54 with 4 bytes gives 36 00 00
// 00.
inline void PutLe(std::string& s, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
}

// An uncompressed bottom-up bitmap with smooth gradients (8, 24 or 32 bits).
inline std::string Bitmap(int width, int height, int bits) {
  // Rows are padded to a multiple of 4 bytes: width 150 at 24 bits gives (3600 + 31) / 32 × 4 =
  // 452, which is 450 pixel bytes plus 2 of padding.
  const uint32_t row = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
  std::string pixels;
  for (int y = 0; y < height; ++y) {
    std::string r;
    for (int x = 0; x < width; ++x) {
      // The char casts wrap modulo 256, so the values ramp and repeat. 8-bit pixels get one byte,
      // 24-bit three, and 32-bit add a constant 0xFF fourth byte.
      r += static_cast<char>(x * 2 + y);
      if (bits >= 24) {
        r += static_cast<char>(x * y / 64);
        r += static_cast<char>(255 - y + x / 3);
      }
      if (bits == 32) r += static_cast<char>(0xFF);
    }
    r.resize(row, '\0');
    pixels += r;
  }
  // 54 is the 14-byte file header plus the 40-byte info header. A positive height marks the rows
  // as bottom-up, and compression 0 means uncompressed. The two 2835 values are the resolutions,
  // and the final 8 zero bytes are the color counts.
  std::string s = "BM";
  PutLe(s, 54 + static_cast<uint32_t>(pixels.size()), 4);
  PutLe(s, 0, 4);
  PutLe(s, 54, 4);
  PutLe(s, 40, 4);
  PutLe(s, static_cast<uint32_t>(width), 4);
  PutLe(s, static_cast<uint32_t>(height), 4);
  PutLe(s, 1, 2);
  PutLe(s, static_cast<uint32_t>(bits), 2);
  PutLe(s, 0, 4);
  PutLe(s, static_cast<uint32_t>(pixels.size()), 4);
  PutLe(s, 2835, 4);
  PutLe(s, 2835, 4);
  PutLe(s, 0, 8);
  return s + pixels;
}

// PCM sound: a mix of slow sine waves per channel.
inline std::string Wave(int channels, int bits, int frames) {
  // Bytes per frame: for example, 2 channels × 16 bits / 8 = 4.
  const uint32_t align = static_cast<uint32_t>(channels * bits / 8);
  std::string data;
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      // The two waves add to at most 0.9 in magnitude, so 8-bit samples stay within 128 ± 108 and
      // 16-bit samples within ±27000.
      double v = std::sin(i * (0.05 + 0.02 * c)) * 0.6 + std::sin(i * 0.013) * 0.3;
      if (bits == 8) {
        data += static_cast<char>(128 + static_cast<int>(v * 120));
      } else {
        // Going through int32 keeps the two's complement of a negative sample, so its low two
        // bytes are the 16-bit value.
        PutLe(data, static_cast<uint32_t>(static_cast<int32_t>(v * 30000)), 2);
      }
    }
  }
  // The RIFF size is the file size minus 8: a 44-byte header minus 8 gives 36, plus the data. The
  // format chunk is 16 bytes long, and format 1 is PCM.
  std::string s = "RIFF";
  PutLe(s, 36 + static_cast<uint32_t>(data.size()), 4);
  s += "WAVEfmt ";
  PutLe(s, 16, 4);
  PutLe(s, 1, 2);
  PutLe(s, static_cast<uint32_t>(channels), 2);
  PutLe(s, 44100, 4);
  PutLe(s, 44100 * align, 4);
  PutLe(s, align, 2);
  PutLe(s, static_cast<uint32_t>(bits), 2);
  s += "data";
  PutLe(s, static_cast<uint32_t>(data.size()), 4);
  return s + data;
}

// Lines of accented words: two- and three-byte UTF-8 sequences among ASCII.
inline std::string Utf8Text(size_t size) {
  // The literals are split where a letter follows a hex escape, because the escape would otherwise
  // take that letter in as a further hex digit.
  static const char* const words[] = {"caf\xC3\xA9",
                                      "na\xC3\xAFve",
                                      "stra\xC3\x9F"
                                      "e",
                                      "\xE2\x82\xAC"
                                      "5",
                                      "fa\xC3\xA7"
                                      "ade",
                                      "plain",
                                      "\xD0\xB4\xD0\xB0",
                                      "words"};
  std::string s;
  uint32_t x = 12345;
  for (uint32_t i = 0; s.size() < size; ++i) {
    // A fixed seed makes every call return the same text. The last word may carry the text
    // slightly past `size`.
    x = x * 1103515245u + 12345u;
    // % 8 picks among the eight words, and about one separator in nine is a newline.
    s += words[(x >> 16) % 8];
    s += (x >> 8) % 9 == 0 ? '\n' : ' ';
  }
  return s;
}

}  // namespace zeq::test
