#include "decode/bit_reader.h"

#include "decode/var_number.h"

#include <cstdlib>

#include "base/error_state.h"
#include "base/memory.h"

namespace zeq {

BitReader::BitReader() {
  buffer = static_cast<uint8_t*>(MemAlloc(kBufferSize + kSpareBytes));
  if (buffer == nullptr) ReportOutOfMemory();
  std::memset(buffer, 0, kBufferSize + kSpareBytes);
}

BitReader::~BitReader() {
  MemFree(buffer);
}

uint32_t BitReader::ReadVarNumber() {
  return ReadVarNumberFrom(*this);
}

void BitReader::Fill(const uint8_t* data, int32_t size) {
  if (size > kBufferSize) size = kBufferSize;
  if (size > 0) std::memcpy(buffer, data, size);
  // Bits past the copy read as zeros rather than as an earlier record.
  std::memset(buffer + (size > 0 ? size : 0), 0, kBufferSize + kSpareBytes - (size > 0 ? size : 0));
  bytePos = bitOffset = 0;
}

bool DecoderInput::Refill() {
  int32_t left = dataEnd - bytePos;
  if (left < 0) return false;
  if (bytePos > kBufferSize / 2) {
    if (left > 0) std::memmove(buffer, buffer + bytePos, left);
    bytePos = 0;
    dataEnd = left;
  }
  int32_t want = (kBufferSize - dataEnd) & ~15;
  int32_t n = source->ReadPacked(buffer + dataEnd, want);
  if (n > want) n = want;  // a source must not claim more than it was given room for
  if (n > 0) dataEnd += n;
  refillMark = dataEnd - 30;
  return n != -1;
}

}  // namespace zeq
