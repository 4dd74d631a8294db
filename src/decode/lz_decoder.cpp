#include "decode/lz_decoder.h"

#include <cstdlib>
#include <cstring>

#include "base/error_state.h"
#include "base/memory.h"
#include "decode/lz_tables.h"
#include "platform/memory_advice.h"

namespace zeq {

namespace {

// Window slack: chunked copies may touch up to 8 bytes past a match that
// ends just before kWindowSize.
constexpr uint32_t kWindowSlack = 64;

}  // namespace

LzDecoder::LzDecoder(PackedSource& source, UnpackedSink& sink) : input(source), sink(&sink) {
  // The window starts on a large-page boundary where the system has large
  // pages, so that two of them hold it: far match sources then miss the
  // address translation caches far less often, and the window faults in with
  // two faults instead of a thousand.
  const uintptr_t align = LargePageAlignment();
  windowBlock_ = static_cast<uint8_t*>(MemAlloc(kWindowSize + kWindowSlack + align));
  if (windowBlock_ == nullptr) ReportOutOfMemory();
  window = windowBlock_;
  if (align != 0) {
    uintptr_t at = reinterpret_cast<uintptr_t>(windowBlock_);
    window += ((at + align - 1) & ~(align - 1)) - at;
    AdviseRandomAccess(window, kWindowSize);
  }
  // Distances may reach bytes no entry wrote; give them a defined value.
  std::memset(window, 0, kWindowSize + kWindowSlack);
  StartEntry(false);
}

LzDecoder::~LzDecoder() {
  ResetFilters();
  MemFree(windowBlock_);
}

void LzDecoder::StartEntry(bool solid) {
  if (!solid) {
    tablesValid = false;
    std::memset(recentDistances, 0, sizeof(recentDistances));
    repeatLength = repeatDistance = 0;
    std::memset(previousLengths, 0, sizeof(previousLengths));
    writePos = flushedPos = 0;
    ppmEscape = 2;
    ResetFilters();
  }
  input.Rewind();
  outputCount = 0;
}

void LzDecoder::DecodeEntry(int32_t version, bool solid) {
  if (version != 29 && version != 36) return;
  StartEntry(solid);
  if (!input.Refill()) return;
  if ((!solid || !tablesValid) && !ReadCodeTables()) return;
  for (;;) {
    writePos &= kWindowMask;
    if (input.bytePos > input.refillMark && !input.Refill()) break;
    if ((flushedPos != writePos && ((flushedPos - writePos) & kWindowMask) < kMaxLzMatch) ||
        PastOutputLimit()) {
      FlushWindow();
      if (outputCount > outputLimit) return;
    }
    bool go = blockIsPpm ? DecodePpmStep() : DecodeLzSymbols();
    if (!go) break;
  }
  FlushWindow();
}

bool LzDecoder::ReadCodeTables() {
  if (input.bytePos > input.dataEnd - 25 && !input.Refill()) return false;
  input.AlignToByte();
  uint32_t w = input.Peek16();
  if (w & 0x8000) {
    blockIsPpm = true;
    return StartPpmBlock();
  }
  blockIsPpm = false;
  lowDistLast = lowDistRepeats = 0;
  if ((w & 0x4000) == 0) std::memset(previousLengths, 0, sizeof(previousLengths));
  input.Skip(2);

  uint8_t codeLengths[kLengthCodeSymbols];
  for (uint32_t i = 0; i < kLengthCodeSymbols;) {
    uint32_t v = input.ReadBits(4);
    if (v != 15) {
      codeLengths[i++] = static_cast<uint8_t>(v);
      continue;
    }
    uint32_t z = input.ReadBits(4);
    if (z == 0) {
      codeLengths[i++] = 15;
    } else {
      for (uint32_t k = 0; k < z + 2 && i < kLengthCodeSymbols; ++k) codeLengths[i++] = 0;
    }
  }
  BuildHuffTable(lengthCodeTable, codeLengths, kLengthCodeSymbols);

  uint8_t lengths[kTableLengths];
  for (uint32_t i = 0; i < kTableLengths;) {
    if (input.bytePos > input.dataEnd - 5 && !input.Refill()) return false;
    uint32_t v = DecodeHuff(input, lengthCodeTable);
    if (v < 16) {
      lengths[i] = static_cast<uint8_t>((v + previousLengths[i]) & 15);
      ++i;
    } else if (v < 18) {
      uint32_t count = v == 16 ? input.ReadBits(3) + 3 : input.ReadBits(7) + 11;
      // At i = 0 there is nothing to repeat; the stream is corrupt and the
      // run repeats length 0.
      uint8_t repeated = i > 0 ? lengths[i - 1] : 0;
      for (; count > 0 && i < kTableLengths; --count) lengths[i++] = repeated;
    } else {
      uint32_t count = v == 18 ? input.ReadBits(3) + 3 : input.ReadBits(7) + 11;
      for (; count > 0 && i < kTableLengths; --count) lengths[i++] = 0;
    }
  }
  tablesValid = true;
  if (input.bytePos > input.dataEnd) return false;
  BuildHuffTable(mainTable, lengths, kMainSymbols);
  BuildHuffTable(distTable, lengths + kMainSymbols, kDistSymbols);
  BuildHuffTable(lowDistTable, lengths + kMainSymbols + kDistSymbols, kLowDistSymbols);
  BuildHuffTable(repLenTable, lengths + kMainSymbols + kDistSymbols + kLowDistSymbols,
                 kRepLenSymbols);
  std::memcpy(previousLengths, lengths, kTableLengths);
  return true;
}

bool LzDecoder::ReadBlockEnd() {
  uint32_t w = input.Peek16();
  if (w & 0x8000) {
    input.Skip(1);
    tablesValid = false;
    return ReadCodeTables();
  }
  input.Skip(2);
  tablesValid = (w & 0x4000) == 0;
  return false;
}

bool LzDecoder::ReadFilterRecord() {
  uint8_t first = static_cast<uint8_t>(input.ReadBits(8));
  int32_t length = (first & 7) + 1;
  if (length == 7) {
    length = static_cast<int32_t>(input.ReadBits(8)) + 7;
  } else if (length == 8) {
    length = static_cast<int32_t>(input.ReadBits(16));
  }
  // A record is parsed from its first kBufferSize bytes; the rest is read
  // and dropped.
  uint8_t bytes[BitReader::kBufferSize];
  for (int32_t i = 0; i < length; ++i) {
    if (input.bytePos >= input.dataEnd - 1 && !input.Refill() && i < length - 1) return false;
    uint8_t b = static_cast<uint8_t>(input.ReadBits(8));
    if (i < BitReader::kBufferSize) bytes[i] = b;
  }
  return AddFilter(first, bytes, length < BitReader::kBufferSize ? length : BitReader::kBufferSize);
}

void LzDecoder::CopyMatch(uint32_t length, uint32_t distance) {
  while (length > 0) {
    // Never overwrite bytes that were not handed on yet: a copy longer than
    // the margin the main loop keeps flushes first.
    uint32_t piece = length < kMaxLzMatch ? length : kMaxLzMatch;
    if (flushedPos != writePos && ((flushedPos - writePos) & kWindowMask) < piece) FlushWindow();
    for (uint32_t k = 0; k < piece; ++k) {
      window[writePos] = window[(writePos - distance) & kWindowMask];
      writePos = (writePos + 1) & kWindowMask;
    }
    length -= piece;
  }
}

}  // namespace zeq
