// The hot loop of LZ blocks. Symbols are decoded with the input and the
// write position held in locals, so stores into the window do not force them
// back to memory, and the checks the entry loop makes per symbol (refill,
// flush margin, output limit) are made once for a run of symbols that cannot
// reach any of them.
#include <cstring>

#include "decode/lz_decoder.h"
#include "decode/lz_tables.h"

namespace zeq {

namespace {

// Most-significant-bit-first reading through a 64-bit register: the next bit
// is the top one. Refill tops it up to at least 56 bits without a branch;
// the bytes it loads lie at most 16 past the current position.
struct BitCursor {
  const uint8_t* next;  // the first byte not yet loaded whole
  uint64_t bits = 0;
  uint32_t count = 0;  // valid bits at the top of `bits`

  BitCursor(const uint8_t* buffer, uint32_t bytePos, uint32_t bitOffset) : next(buffer + bytePos) {
    Refill();
    Skip(bitOffset);
  }
  void Refill() {
    uint64_t v;
    std::memcpy(&v, next, 8);
    bits |= __builtin_bswap64(v) >> count;
    next += (63 - count) >> 3;
    count |= 56;
  }
  // Bits consumed since `buffer`.
  uint32_t BitPos(const uint8_t* buffer) const {
    return static_cast<uint32_t>(next - buffer) * 8 - count;
  }
  void Skip(uint32_t n) {
    bits <<= n;
    count -= n;
  }
  // 1 <= n <= 32.
  uint32_t Read(uint32_t n) {
    uint32_t v = static_cast<uint32_t>(bits >> (64 - n));
    Skip(n);
    return v;
  }
  uint32_t Decode(const HuffTable& table) {
    uint32_t e = table.fast[bits >> (64 - HuffTable::kFastBits)];
    if (e == 0) [[unlikely]]
      e = SearchHuff(table, static_cast<uint32_t>(bits >> 48) & 0xFFFE);
    Skip(e & 15);
    return e >> 4;
  }
};

// The most input one symbol can take: a 15-bit code, 5 length bits, a 15-bit
// distance code, 14 distance bits and a 15-bit low-distance code.
constexpr uint32_t kMaxSymbolBytes = 8;
// Symbols between two looks at the limits.
constexpr uint32_t kRunSymbols = 1024;

// Matches in flight; a power of two.
constexpr uint32_t kQueueSize = 16;
constexpr uint32_t kMaxAhead = (kRunSymbols + 1) * kMaxLzMatch;
struct QueuedCopy {
  uint32_t dst;
  uint32_t length;
  uint32_t distance;
};

// Copies within the window when neither the source nor the destination
// range wraps (with 16 bytes to spare after each).
inline void CopyFlat(uint8_t* window, uint32_t dst, uint32_t src, uint32_t distance,
                     uint32_t length) {
  uint8_t* d = window + dst;
  const uint8_t* s = window + src;
  if (distance >= 16 && distance <= kWindowSize - length - 16) {
    // Whole 16-byte chunks may run up to 15 bytes past the match; those
    // bytes are history (or literals decoded ahead) and are put back. The
    // source never lies in the bytes being written: it is at least 16 bytes
    // behind, or (after a wrap) beyond them.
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

inline void CopyAt(uint8_t* window, uint32_t dst, uint32_t length, uint32_t distance) {
  uint32_t src = (dst - distance) & kWindowMask;
  if (dst + length + 16 <= kWindowSize && src + length + 16 <= kWindowSize) {
    CopyFlat(window, dst, src, distance, length);
  } else {
    for (uint32_t k = 0; k < length; ++k) {
      window[dst] = window[(dst - distance) & kWindowMask];
      dst = (dst + 1) & kWindowMask;
    }
  }
}

}  // namespace

bool LzDecoder::DecodeLzSymbols() {
  uint8_t* const win = window;
  const uint8_t* const buffer = input.buffer;
  BitCursor in(buffer, static_cast<uint32_t>(input.bytePos),
               static_cast<uint32_t>(input.bitOffset));
  const int32_t refillMark = input.refillMark;
  uint32_t wp = writePos;
  const uint32_t fp = flushedPos;
  // Copy state in locals too: byte stores into the window may alias members.
  // The last match's distance is always recentDistances[0].
  uint32_t r0 = recentDistances[0], r1 = recentDistances[1], r2 = recentDistances[2],
           r3 = recentDistances[3];
  uint32_t repLength = repeatLength;
  int32_t lowLast = lowDistLast, lowRepeats = lowDistRepeats;
  auto writeBack = [&]() {
    uint32_t pos = in.BitPos(buffer);
    input.bytePos = static_cast<int32_t>(pos >> 3);
    input.bitOffset = static_cast<int32_t>(pos & 7);
    writePos = wp;
    recentDistances[0] = r0;
    recentDistances[1] = r1;
    recentDistances[2] = r2;
    recentDistances[3] = r3;
    repeatLength = repLength;
    repeatDistance = r0;
    lowDistLast = lowLast;
    lowDistRepeats = lowRepeats;
  };

  // How many more symbols may follow with no check between them: each of
  // them still starts before the refill mark with a copy's length of free
  // window ahead, and (while the output limit is watched) before the entry's
  // output has passed its limit. 0: back to the entry loop.
  const bool watchLimit = WatchesOutputLimit();
  auto symbolsAllowed = [&]() -> uint32_t {
    int32_t pos = static_cast<int32_t>(in.BitPos(buffer) >> 3);
    if (pos > refillMark) return 0;
    uint32_t n = static_cast<uint32_t>(refillMark - pos) / kMaxSymbolBytes + 1;
    uint32_t room = fp == wp ? kWindowSize : (fp - wp) & kWindowMask;
    if (room / kMaxLzMatch < n) n = room / kMaxLzMatch;
    if (watchLimit) {
      int64_t left = outputLimit - outputCount - ((wp - fp) & kWindowMask);
      if (left < 0) return 0;
      if (static_cast<uint64_t>(left) / kMaxLzMatch + 1 < n) {
        n = static_cast<uint32_t>(left / kMaxLzMatch) + 1;
      }
    }
    return n < kRunSymbols ? n : kRunSymbols;
  };

  QueuedCopy queue[kQueueSize];
  uint32_t head = 0, tail = 0;
  auto drain = [&]() __attribute__((always_inline)) {
    for (; head != tail; ++head) {
      const QueuedCopy& q = queue[head % kQueueSize];
      CopyAt(win, q.dst, q.length, q.distance);
    }
  };
  auto copy = [&](uint32_t length, uint32_t distance) __attribute__((always_inline)) {
    if (distance > kWindowSize - kMaxAhead) [[unlikely]] {
      drain();
      CopyAt(win, wp, length, distance);
    } else {
      uint32_t src = (wp - distance) & kWindowMask;
      __builtin_prefetch(win + src);
      if (tail - head == kQueueSize) {
        const QueuedCopy& q = queue[head++ % kQueueSize];
        CopyAt(win, q.dst, q.length, q.distance);
      }
      queue[tail++ % kQueueSize] = {wp, length, distance};
    }
  };

  // The entry loop has made its checks for the first symbol.
  uint32_t budget = symbolsAllowed();
  if (budget == 0) budget = 1;
  do {
    do {
      in.Refill();
      uint32_t s = in.Decode(mainTable);
      if (s < 256) {
        win[wp] = static_cast<uint8_t>(s);
        wp = (wp + 1) & kWindowMask;
        continue;
      }
      uint32_t length, distance;
      if (s >= 271) {
        uint32_t i = s - 271;
        length = kLengthBase[i] + 3;
        if (kLengthExtra[i] != 0) length += in.Read(kLengthExtra[i]);
        in.Refill();
        uint32_t d = in.Decode(distTable);
        distance = kDistSlots.base[d] + 1;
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
      } else if (s >= 263) {
        uint32_t k = s - 263;
        distance = kShortDistBase[k] + 1 + in.Read(kShortDistExtra[k]);
        length = 2;
        r3 = r2;
        r2 = r1;
        r1 = r0;
        r0 = distance;
      } else if (s >= 259) {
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
        length = kLengthBase[j] + 2;
        if (kLengthExtra[j] != 0) length += in.Read(kLengthExtra[j]);
      } else if (s == 258) {
        if (repLength == 0) continue;
        distance = r0;
        length = repLength;
      } else {
        // 256 and 257 leave the loop with the state written back.
        drain();
        writeBack();
        return s == 256 ? ReadBlockEnd() : ReadFilterRecord();
      }
      repLength = length;
      copy(length, distance);
      wp = (wp + length) & kWindowMask;
    } while (--budget != 0);
    drain();
    budget = symbolsAllowed();
  } while (budget != 0);
  writeBack();
  return true;
}

}  // namespace zeq
