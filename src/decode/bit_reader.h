// Most-significant-bit-first reading of packed data, and the refilled input
// of the decoder.
#pragma once

#include <cstdint>
#include <cstring>

#include "decode/packed_stream.h"

namespace zeq {

class BitReader {
 public:
  static constexpr int32_t kBufferSize = 32768;
  // Readable bytes past kBufferSize: peeks near the end and corrupt data that
  // runs past the valid bytes stay inside the allocation.
  static constexpr int32_t kSpareBytes = 64;
  // Skip never moves bytePos beyond this, so a peek always stays in bounds.
  static constexpr int32_t kMaxBytePos = kBufferSize + 8;

  BitReader();
  ~BitReader();
  BitReader(const BitReader&) = delete;
  BitReader& operator=(const BitReader&) = delete;

  // The next 16 bits without consuming them.
  uint32_t Peek16() const {
    uint32_t v;
    std::memcpy(&v, buffer + bytePos, 4);
    v = __builtin_bswap32(v);
    return ((v << bitOffset) >> 16) & 0xFFFF;
  }

  void Skip(int32_t n) {
    n += bitOffset;
    bytePos += n >> 3;
    bitOffset = n & 7;
    if (bytePos > kMaxBytePos) bytePos = kMaxBytePos;
  }

  // 1 <= n <= 16.
  uint32_t ReadBits(int32_t n) {
    uint32_t v = Peek16() >> (16 - n);
    Skip(n);
    return v;
  }

  void AlignToByte() { Skip((8 - bitOffset) & 7); }

  uint32_t ReadVarNumber();

  // Loads a private copy of at most kBufferSize bytes and rewinds; used by
  // readers that are filled once (filter records, bytecode).
  void Fill(const uint8_t* data, int32_t size);

  int32_t bytePos = 0;
  int32_t bitOffset = 0;
  uint8_t* buffer;
};

// The decoder's input: a BitReader refilled from the packed source.
class DecoderInput : public BitReader {
 public:
  explicit DecoderInput(PackedSource& source) : source(&source) {}

  void Rewind() { bytePos = bitOffset = dataEnd = refillMark = 0; }

  // False once reading has run past the valid data or the source failed; a
  // source at its end is not a failure.
  bool Refill();

  // Byte-aligned read for byte-oriented block kinds; callers align first.
  uint8_t FetchByte() {
    if (bytePos > kBufferSize - 30) Refill();
    if (bytePos >= kBufferSize) return 0;  // only after running past the data
    return buffer[bytePos++];
  }

  int32_t dataEnd = 0;
  int32_t refillMark = 0;
  PackedSource* source;
};

}  // namespace zeq
