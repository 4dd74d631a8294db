/*
 * Forward transforms for the standard filters, each the inverse of the reader's filter. The x86
 * and bundle encoders rewrite branch operands in place, while the delta, RGB, audio and upper-case
 * encoders return a new buffer. DecodeTarget mirrors the reader's x86 rule so candidates can be
 * checked, and the bit helpers edit little-endian fields inside 16-byte bundles.
 */
#include "zeqpack/lib/filters/filter_transforms.h"

#include "base/byte_order.h"

#include <cstring>

namespace zeq {

namespace {

inline int32_t Abs(int32_t v) {
  return v < 0 ? -v : v;
}

// What the reader's filter makes of a stored operand a at this offset.
uint32_t DecodeTarget(uint32_t a, uint32_t offset) {
  // Negative operands become absolute only when the target is not before 0. Operands in [0,
  // 0x1000000) are made relative, and larger ones pass unchanged.
  if (int32_t(a) < 0) return int32_t(a + offset) >= 0 ? a + 0x1000000 : a;
  return a < 0x1000000 ? a - offset : a;
}

// Both helpers touch four bytes from bitPos / 8, so count plus bitPos % 8 must stay within 32 and
// those four bytes must be addressable.
uint32_t ReadBits(const uint8_t* data, uint32_t bitPos, uint32_t count) {
  return (LoadLe32(data + bitPos / 8) >> (bitPos & 7)) & ((1u << count) - 1);
}

void WriteBits(uint8_t* data, uint32_t value, uint32_t bitPos, uint32_t count) {
  uint32_t shift = bitPos & 7;
  uint32_t mask = ((1u << count) - 1) << shift;
  uint32_t v = LoadLe32(data + bitPos / 8);
  StoreLe32(data + bitPos / 8, (v & ~mask) | ((value << shift) & mask));
}

const uint8_t kBranchSlots[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};

}  // namespace

bool EncodeX86Targets(uint8_t* data, uint32_t size, uint32_t position, bool withJumps) {
  // The scan stops four bytes before the end so every operand read lies inside the region.
  if (size <= 4) return true;
  bool ok = true;
  const uint32_t end = size - 4;
  for (uint32_t p = 0; p < end;) {
    uint8_t b = data[p++];
    if (b != 0xE8 && !(withJumps && b == 0xE9)) continue;
    const uint32_t offset = p + position;
    const uint32_t rel = LoadLe32(data + p);
    // The first stored value that the reader's rule maps back to rel wins. Example: offset 100 and
    // rel 50 try 150 first, which decodes to 150 - 100 = 50.
    const uint32_t candidates[3] = {rel + offset, rel - 0x1000000, rel};
    bool found = false;
    for (uint32_t a : candidates) {
      if (DecodeTarget(a, offset) == rel) {
        StoreLe32(data + p, a);
        found = true;
        break;
      }
    }
    ok &= found;
    // Operand bytes are skipped even when no candidate fits, so an 0xE8 inside an operand is never
    // taken as an opcode.
    p += 4;
  }
  return ok;
}

void EncodeIa64Branches(uint8_t* data, uint32_t size, uint32_t position) {
  if (size <= 21) return;
  // base counts 16-byte bundles from the output start and advances with p.
  uint32_t base = position >> 4;
  for (uint32_t p = 0; p < size - 21; p += 16, ++base) {
    uint8_t* bundle = data + p;
    // Templates below 16 are skipped; the rest index kBranchSlots, whose bit i enables slot i.
    int32_t t = int32_t(bundle[0] & 0x1F) - 16;
    if (t < 0) continue;
    for (uint32_t i = 0; i < 3; ++i) {
      if ((kBranchSlots[t] & (1u << i)) == 0) continue;
      // Slot i starts at bit 41 * i + 5. Only when its 4-bit field at +37 equals 5 does the 20-bit
      // field at +13 get the bundle number added, modulo 2^20.
      uint32_t s = 41 * i + 5;
      if (ReadBits(bundle, s + 37, 4) != 5) continue;
      uint32_t x = ReadBits(bundle, s + 13, 20);
      WriteBits(bundle, (x + base) & 0xFFFFF, s + 13, 20);
    }
  }
}

std::vector<uint8_t> EncodeDelta(const uint8_t* data, uint32_t size, uint32_t channels) {
  std::vector<uint8_t> out;
  out.reserve(size);
  for (uint32_t c = 0; c < channels && c < size; ++c) {
    uint8_t prev = 0;
    // Output is channel-major and stores prev - cur, e.g. a channel holding 10, 13 yields 246,
    // 253. Zero channels give an empty result.
    for (uint64_t j = c; j < size; j += channels) {
      out.push_back(uint8_t(prev - data[j]));
      prev = data[j];
    }
  }
  return out;
}

std::vector<uint8_t> EncodeRgb(const uint8_t* data, uint32_t size, uint32_t width, uint32_t red) {
  std::vector<uint8_t> t(data, data + size);
  // First pass: from offset red, each triple's first and third bytes become differences against
  // the middle byte.
  for (uint64_t j = red; j + 2 < size; j += 3) {
    t[j] = uint8_t(t[j] - t[j + 1]);
    t[j + 2] = uint8_t(t[j + 2] - t[j + 1]);
  }
  std::vector<uint8_t> out;
  out.reserve(size);
  for (uint32_t c = 0; c < 3; ++c) {
    int32_t prev = 0;
    for (uint32_t j = c; j < size; j += 3) {
      int32_t predicted = prev;
      // With a row above, the predictor picks whichever of left (prev), upper-right (a) and upper
      // (b) lies closest to prev + a - b. Ties go to left, then to a. Without a row above it uses
      // left alone.
      if (width >= 3 && j >= width) {
        int32_t a = t[j - width + 3], b = t[j - width];
        int32_t p = prev + a - b;
        int32_t pa = Abs(p - prev), pb = Abs(p - a), pc = Abs(p - b);
        if (!(pa <= pb && pa <= pc)) predicted = pb <= pc ? a : b;
      }
      out.push_back(uint8_t(predicted - t[j]));
      prev = t[j];
    }
  }
  return out;
}

std::vector<uint8_t> EncodeAudio(const uint8_t* data, uint32_t size, uint32_t channels) {
  std::vector<uint8_t> out;
  out.reserve(size);
  for (uint32_t c = 0; c < channels && c < size; ++c) {
    int32_t prevByte = 0, prevDelta = 0, d1 = 0, d2 = 0, d3 = 0, k1 = 0, k2 = 0, k3 = 0;
    uint32_t dif[7] = {};
    uint32_t n = 0;
    for (uint64_t j = c; j < size; j += channels) {
      d3 = d2;
      d2 = prevDelta - d1;
      d1 = prevDelta;
      // Prediction is 8 times the previous byte plus the weighted last three deltas, shifted down
      // by 3 and kept to 8 bits. The stored byte is prediction - value.
      int32_t predicted = ((8 * prevByte + k1 * d1 + k2 * d2 + k3 * d3) >> 3) & 0xFF;
      uint8_t value = data[j];
      uint32_t cur = uint8_t(predicted - value);
      out.push_back(uint8_t(cur));
      prevDelta = int8_t(uint8_t(value - prevByte));
      prevByte = value;
      // e is the signed stored error times 8. dif[0] sums its size, and each pair after it sums |e
      // - d| and |e + d| for one of the three deltas.
      int32_t e = int32_t(int8_t(cur)) * 8;
      dif[0] += Abs(e);
      dif[1] += Abs(e - d1);
      dif[2] += Abs(e + d1);
      dif[3] += Abs(e - d2);
      dif[4] += Abs(e + d2);
      dif[5] += Abs(e - d3);
      dif[6] += Abs(e + d3);
      // This runs after the first sample and then every 32. The smallest tally picks a weight to
      // step down (odd index) or up (even index), or none for index 0. Weights stay within -17 to
      // 16, and the tallies restart.
      if ((n & 0x1F) == 0) {
        uint32_t best = 0;
        for (uint32_t k = 1; k < 7; ++k) {
          if (dif[k] < dif[best]) best = k;
        }
        std::memset(dif, 0, sizeof(dif));
        int32_t* weight = best == 0 ? nullptr : best <= 2 ? &k1 : best <= 4 ? &k2 : &k3;
        if (weight != nullptr) {
          if (best % 2 == 1) {
            if (*weight >= -16) --*weight;
          } else if (*weight < 16) {
            ++*weight;
          }
        }
      }
      ++n;
    }
  }
  return out;
}

std::vector<uint8_t> EncodeUpperCase(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  // The reserve is only a guess; each capital letter or byte 2 adds one output byte.
  out.reserve(size + size / 8);
  for (size_t k = 0; k < size; ++k) {
    uint8_t b = data[k];
    if (b == 2) {
      out.push_back(2);
      out.push_back(2);
    } else if (b >= 'A' && b <= 'Z') {
      out.push_back(2);
      out.push_back(uint8_t(b + 32));
    } else {
      out.push_back(b);
    }
  }
  return out;
}

}  // namespace zeq
