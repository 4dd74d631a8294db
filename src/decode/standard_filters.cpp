#include "decode/standard_filters.h"

#include "base/byte_order.h"

#include <cstring>

#include "crypto/crc32.h"
#include "decode/call_byte_scan.h"
#include "decode/filter_program.h"

namespace zeq {

const StandardFilterRow standardFilters[7] = {
    {53, 0xAD576887u, KindX86Call},     {57, 0x3CD7E57Eu, KindX86CallJump},
    {120, 0x3769893Fu, KindIa64Branch}, {29, 0x0E06077Du, KindDelta},
    {149, 0x1C2C5DC8u, KindRgb},        {216, 0xBC85E701u, KindAudio},
    {40, 0x46B9C560u, KindUpperCase},
};

const uint8_t bundleMask[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};

namespace {

// Regions of the filters that write their output behind the input.
constexpr uint32_t kTwoPartLimit = 0x1E000;

inline void SetGlobal(uint8_t* memory, uint32_t cell, uint32_t value) {
  StoreLe32(memory + kFilterGlobalAddress + cell, value);
}

inline uint32_t Min(uint32_t a, uint32_t b) {
  return a < b ? a : b;
}

inline int32_t Abs(int32_t v) {
  return v < 0 ? -v : v;
}

// One call or jump operand, absolute back to relative; offset is the
// operand's position in the output. Out-of-range operands are stored back
// unchanged, which keeps the common path free of branches.
inline void RestoreTarget(uint8_t* operand, uint32_t offset) {
  const uint32_t a = LoadLe32(operand);
  const bool negative = int32_t(a) < 0;
  const uint32_t changed = negative ? a + 0x1000000 : a - offset;
  const bool apply = negative ? int32_t(a + offset) >= 0 : a < 0x1000000;
  StoreLe32(operand, apply ? changed : a);
}

}  // namespace

// Absolute call (and jump) targets back to relative ones, in place. The four
// operand bytes after an opcode byte are skipped whatever they hold. Opcodes
// are found 64 bytes at a time, so that the branch ending a block's loop
// goes wrong once per 64 bytes rather than per 16; a block's mask stays
// valid past an operand because only the operand's own bytes change. Blocks
// reach at most 63 bytes past `end`, inside machine memory for a region
// below the global area.
void RunX86(uint8_t* memory, uint32_t size, uint32_t base, bool withJumps) {
  if (size >= kFilterGlobalAddress || size <= 4) return;
  const uint32_t end = size - 4;
  for (uint32_t p = 0; p < end;) {
    uint64_t bits = CallByteMask64(memory + p, withJumps);
    if (end - p < 64) bits &= (uint64_t{1} << (end - p)) - 1;
    uint32_t resume = p + 64;
    while (bits != 0) {
      const uint32_t k = uint32_t(__builtin_ctzll(bits));
      const uint32_t q = p + k;
      RestoreTarget(memory + q + 1, q + 1 + base);
      // The operand's bytes are not opcodes.
      bits = k + 5 < 64 ? bits & (~uint64_t{0} << (k + 5)) : 0;
      resume = q + 5 > resume ? q + 5 : resume;
    }
    p = resume;
  }
}

namespace {

// Branch targets in the slots of 128-bit bundles, in place.
void RunIa64(uint8_t* memory, uint32_t size, uint32_t position) {
  if (size >= kFilterGlobalAddress || size <= 21) return;
  uint32_t base = position >> 4;
  for (uint32_t p = 0; p < size - 21; p += 16, ++base) {
    uint8_t* bundle = memory + p;
    int32_t t = int32_t(bundle[0] & 0x1F) - 16;
    if (t < 0) continue;
    uint32_t m = bundleMask[t];
    for (uint32_t i = 0; i < 3; ++i) {
      if ((m & (1u << i)) == 0) continue;
      uint32_t s = 41 * i + 5;
      if (ReadBundleBits(bundle, s + 37, 4) != 5) continue;
      uint32_t x = ReadBundleBits(bundle, s + 13, 20);
      WriteBundleBits(bundle, (x - base) & 0xFFFFF, s + 13, 20);
    }
  }
}

// Rows of three-byte pixels predicted from the left and upper neighbours, then
// red and blue stored relative to green. A width below 3 (or beyond the
// region) never reaches an upper row, which keeps every read behind j.
void RunRgb(uint8_t* memory, uint32_t size, uint32_t width, uint32_t red) {
  SetGlobal(memory, kGlobalOutputPosition, size);
  if (size >= kTwoPartLimit) return;
  const uint8_t* src = memory;
  uint8_t* out = memory + size;
  const bool hasRows = width >= 3;
  for (uint32_t c = 0; c < 3; ++c) {
    uint32_t prev = 0;
    for (uint32_t j = c; j < size; j += 3) {
      uint32_t predicted = prev;
      if (hasRows && j >= width) {
        int32_t a = out[j - width + 3], b = out[j - width];
        int32_t p = int32_t(prev) + a - b;
        int32_t pa = Abs(p - int32_t(prev)), pb = Abs(p - a), pc = Abs(p - b);
        if (pa <= pb && pa <= pc) {
          predicted = prev;
        } else {
          predicted = pb <= pc ? uint32_t(a) : uint32_t(b);
        }
      }
      prev = (predicted - *src++) & 0xFF;
      out[j] = uint8_t(prev);
    }
  }
  for (uint64_t j = red; j + 2 < size; j += 3) {
    uint8_t g = out[j + 1];
    out[j] = uint8_t(out[j] + g);
    out[j + 2] = uint8_t(out[j + 2] + g);
  }
}

// Interleaved audio channels with an adaptive third-order predictor.
void RunAudio(uint8_t* memory, uint32_t size, uint32_t channels) {
  SetGlobal(memory, kGlobalOutputPosition, size);
  if (size >= kTwoPartLimit) return;
  const uint8_t* src = memory;
  uint8_t* out = memory + size;
  const uint32_t channelLimit = Min(channels, size);
  for (uint32_t c = 0; c < channelLimit; ++c) {
    int32_t prevByte = 0, prevDelta = 0, d1 = 0, d2 = 0, d3 = 0, k1 = 0, k2 = 0, k3 = 0;
    uint32_t dif[7] = {};
    uint32_t n = 0;
    for (uint64_t j = c; j < size; j += channels) {
      d3 = d2;
      d2 = prevDelta - d1;
      d1 = prevDelta;
      int32_t predicted = ((8 * prevByte + k1 * d1 + k2 * d2 + k3 * d3) >> 3) & 0xFF;
      uint32_t cur = *src++;
      uint8_t value = uint8_t(predicted - int32_t(cur));
      out[j] = value;
      prevDelta = int8_t(uint8_t(value - prevByte));
      prevByte = value;
      int32_t e = int32_t(int8_t(cur)) * 8;
      dif[0] += Abs(e);
      dif[1] += Abs(e - d1);
      dif[2] += Abs(e + d1);
      dif[3] += Abs(e - d2);
      dif[4] += Abs(e + d2);
      dif[5] += Abs(e - d3);
      dif[6] += Abs(e + d3);
      if ((n & 0x1F) == 0) {
        uint32_t best = 0, smallest = dif[0];
        for (uint32_t k = 1; k < 7; ++k) {
          if (dif[k] < smallest) {
            smallest = dif[k];
            best = k;
          }
        }
        std::memset(dif, 0, sizeof(dif));
        switch (best) {
          case 1:
            if (k1 >= -16) --k1;
            break;
          case 2:
            if (k1 < 16) ++k1;
            break;
          case 3:
            if (k2 >= -16) --k2;
            break;
          case 4:
            if (k2 < 16) ++k2;
            break;
          case 5:
            if (k3 >= -16) --k3;
            break;
          case 6:
            if (k3 < 16) ++k3;
            break;
          default:
            break;
        }
      }
      ++n;
    }
  }
}

// Per-channel byte deltas, channels stored one after the other.
void RunDelta(uint8_t* memory, uint32_t size, uint32_t channels) {
  SetGlobal(memory, kGlobalOutputPosition, size);
  if (size >= kTwoPartLimit) return;
  const uint8_t* src = memory;
  const uint32_t channelLimit = Min(channels, size);
  for (uint32_t c = 0; c < channelLimit; ++c) {
    uint8_t prev = 0;
    for (uint64_t d = uint64_t(size) + c; d < 2 * uint64_t(size); d += channels) {
      prev = uint8_t(prev - *src++);
      memory[d] = prev;
    }
  }
}

// Escape 2 before a letter marks it upper case; 2 2 is a literal 2.
void RunUpperCase(uint8_t* memory, uint32_t size) {
  if (size >= kTwoPartLimit) return;
  uint32_t src = 0, dst = size;
  while (src < size) {
    uint8_t b = memory[src++];
    if (b == 2) {
      b = memory[src++];
      if (b != 2) b = uint8_t(b - 32);
    }
    memory[dst++] = b;
  }
  SetGlobal(memory, kGlobalOutputLength, dst - size);
  SetGlobal(memory, kGlobalOutputPosition, size);
}

}  // namespace

StandardFilterKind FindStandardFilter(const uint8_t* code, size_t size) {
  bool lengthKnown = false;
  for (const StandardFilterRow& row : standardFilters) lengthKnown |= row.length == size;
  if (!lengthKnown) return KindNone;
  uint32_t crc = ~UpdateCrc32(0xFFFFFFFFu, code, size);
  for (const StandardFilterRow& row : standardFilters) {
    if (row.length == size && row.crc == crc) return row.kind;
  }
  return KindNone;
}

void RunStandardFilter(uint32_t kind, uint8_t* memory, const uint32_t regs[8]) {
  const uint32_t size = regs[4];
  switch (kind) {
    case KindX86Call:
      RunX86(memory, size, regs[6], false);
      break;
    case KindX86CallJump:
      RunX86(memory, size, regs[6], true);
      break;
    case KindIa64Branch:
      RunIa64(memory, size, regs[6]);
      break;
    case KindRgb:
      RunRgb(memory, size, regs[0], regs[1]);
      break;
    case KindAudio:
      RunAudio(memory, size, regs[0]);
      break;
    case KindDelta:
      RunDelta(memory, size, regs[0]);
      break;
    case KindUpperCase:
      RunUpperCase(memory, size);
      break;
    default:
      break;
  }
}

uint32_t ReadBundleBits(const uint8_t* data, uint32_t bitPos, uint32_t count) {
  uint32_t v = LoadLe32(data + bitPos / 8) >> (bitPos & 7);
  return count >= 32 ? v : v & ((1u << count) - 1);
}

void WriteBundleBits(uint8_t* data, uint32_t value, uint32_t bitPos, uint32_t count) {
  uint32_t shift = bitPos & 7;
  uint32_t ones = count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1;
  uint32_t mask = ~(ones << shift);
  value <<= shift;
  uint8_t* p = data + bitPos / 8;
  for (int i = 0; i < 4; ++i) {
    p[i] = uint8_t((p[i] & mask) | value);
    mask = (mask >> 8) | 0xFF000000u;
    value >>= 8;
  }
}

}  // namespace zeq
