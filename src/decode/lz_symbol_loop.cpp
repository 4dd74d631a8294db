// The hot loop of LZ blocks: symbols are decoded with the input cursor and
// the write position held in locals, so stores into the window do not force
// them back to memory.
#include <cstring>

#include "decode/lz_decoder.h"
#include "decode/lz_tables.h"

namespace zeq {

namespace {

struct BitCursor {
  const uint8_t* buffer;
  uint32_t pos;  // in bits

  uint32_t Peek16() const {
    uint32_t v;
    std::memcpy(&v, buffer + (pos >> 3), 4);
    v = __builtin_bswap32(v);
    return (v << (pos & 7)) >> 16;
  }
  uint32_t Read(uint32_t n) {
    uint32_t v = Peek16() >> (16 - n);
    pos += n;
    return v;
  }
  uint32_t Decode(const HuffTable& table) {
    uint32_t e = LookupHuff(table, Peek16());
    pos += e & 15;
    return e >> 4;
  }
};

// Copies within the window when neither the source nor the destination
// range wraps (with 16 bytes to spare after each).
inline void CopyFlat(uint8_t* window, uint32_t dst, uint32_t src, uint32_t distance,
                     uint32_t length) {
  uint8_t* d = window + dst;
  const uint8_t* s = window + src;
  if (distance >= 16 && distance <= kWindowSize - length - 16) {
    // Whole 16-byte chunks may run up to 15 bytes past the match; those
    // bytes are history and are put back. The source never lies in the bytes
    // being written: it is at least 16 bytes behind, or (after a wrap)
    // beyond them.
    uint8_t saved[16];
    std::memcpy(saved, d + length, 16);
    uint32_t done = 0;
    do {
      uint8_t v[16];
      std::memcpy(v, s + done, 16);
      std::memcpy(d + done, v, 16);
      done += 16;
    } while (done < length);
    std::memcpy(d + length, saved, 16);
  } else if (distance >= 8 && distance <= kWindowSize - length - 8) {
    uint64_t saved;
    std::memcpy(&saved, d + length, 8);
    uint32_t done = 0;
    do {
      uint64_t v;
      std::memcpy(&v, s + done, 8);
      std::memcpy(d + done, &v, 8);
      done += 8;
    } while (done < length);
    std::memcpy(d + length, &saved, 8);
  } else if (distance == 1) {
    std::memset(d, s[0], length);
  } else {
    for (uint32_t k = 0; k < length; ++k) d[k] = s[k];
  }
}

}  // namespace

bool LzDecoder::DecodeLzSymbols() {
  uint8_t* const win = window;
  BitCursor in{input.buffer, static_cast<uint32_t>(input.bytePos) * 8 + input.bitOffset};
  const int32_t refillMark = input.refillMark;
  uint32_t wp = writePos;
  uint32_t fp = flushedPos;
  bool go = true;
  // Copy state in locals too: byte stores into the window may alias members.
  uint32_t r0 = recentDistances[0], r1 = recentDistances[1], r2 = recentDistances[2],
           r3 = recentDistances[3];
  uint32_t repLength = repeatLength, repDistance = repeatDistance;
  int32_t lowLast = lowDistLast, lowRepeats = lowDistRepeats;
  auto writeBack = [&]() {
    input.bytePos = static_cast<int32_t>(in.pos >> 3);
    input.bitOffset = static_cast<int32_t>(in.pos & 7);
    writePos = wp;
    recentDistances[0] = r0;
    recentDistances[1] = r1;
    recentDistances[2] = r2;
    recentDistances[3] = r3;
    repeatLength = repLength;
    repeatDistance = repDistance;
    lowDistLast = lowLast;
    lowDistRepeats = lowRepeats;
  };

  auto copy = [&](uint32_t length, uint32_t distance) {
    uint32_t src = (wp - distance) & kWindowMask;
    if (wp + length + 16 <= kWindowSize && src + length + 16 <= kWindowSize) {
      CopyFlat(win, wp, src, distance, length);
      wp += length;
    } else {
      for (uint32_t k = 0; k < length; ++k) {
        win[wp] = win[(wp - distance) & kWindowMask];
        wp = (wp + 1) & kWindowMask;
      }
    }
  };

  // The entry loop has made its checks for the first symbol; the following
  // ones repeat them, and when either is due control returns there.
  do {
    uint32_t s = in.Decode(mainTable);
    if (s < 256) {
      win[wp] = static_cast<uint8_t>(s);
      wp = (wp + 1) & kWindowMask;
      continue;
    }
    if (s >= 271) {
      uint32_t i = s - 271;
      uint32_t length = kLengthBase[i] + 3;
      if (kLengthExtra[i] != 0) length += in.Read(kLengthExtra[i]);
      uint32_t d = in.Decode(distTable);
      uint32_t distance = kDistSlots.base[d] + 1;
      uint32_t b = kDistSlots.extra[d];
      if (b > 0) {
        if (d > 9) {
          if (b > 4) distance += in.Read(b - 4) << 4;
          if (lowRepeats > 0) {
            lowRepeats--;
            distance += lowLast;
          } else {
            uint32_t x = in.Decode(lowDistTable);
            if (x == 16) {
              lowRepeats = 15;
              distance += lowLast;
            } else {
              distance += x;
              lowLast = static_cast<int32_t>(x);
            }
          }
        } else {
          distance += in.Read(b);
        }
      }
      if (distance >= kLongDistance1) {
        length++;
        if (distance >= kLongDistance2) length++;
      }
      r3 = r2;
      r2 = r1;
      r1 = r0;
      r0 = distance;
      repDistance = distance;
      repLength = length;
      copy(length, distance);
      wp &= kWindowMask;
      continue;
    }
    if (s >= 263) {
      uint32_t k = s - 263;
      uint32_t distance = kShortDistBase[k] + 1 + in.Read(kShortDistExtra[k]);
      r3 = r2;
      r2 = r1;
      r1 = r0;
      r0 = distance;
      repDistance = distance;
      repLength = 2;
      copy(2, distance);
      wp &= kWindowMask;
      continue;
    }
    if (s >= 259) {
      uint32_t distance;
      switch (s) {
        case 259:
          distance = r0;
          break;
        case 260:
          distance = r1;
          r1 = r0;
          break;
        case 261:
          distance = r2;
          r2 = r1;
          r1 = r0;
          break;
        default:
          distance = r3;
          r3 = r2;
          r2 = r1;
          r1 = r0;
          break;
      }
      r0 = distance;
      uint32_t j = in.Decode(repLenTable);
      uint32_t length = kLengthBase[j] + 2;
      if (kLengthExtra[j] != 0) length += in.Read(kLengthExtra[j]);
      repDistance = distance;
      repLength = length;
      copy(length, distance);
      wp &= kWindowMask;
      continue;
    }
    if (s == 258) {
      if (repLength != 0) {
        copy(repLength, repDistance);
        wp &= kWindowMask;
      }
      continue;
    }
    // 256 and 257 leave the fast path with the state written back.
    writeBack();
    go = s == 256 ? ReadBlockEnd() : ReadFilterRecord();
    return go;
  } while (static_cast<int32_t>(in.pos >> 3) <= refillMark &&
           (fp == wp || ((fp - wp) & kWindowMask) >= kMaxLzMatch));
  writeBack();
  return go;
}

}  // namespace zeq
