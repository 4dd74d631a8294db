// PPM blocks inside the LZ stream and the filter records of both block kinds:
// the PPM escape codes, and the glue between the decoder and its filter lists.
#include <memory>

#include "decode/lz_decoder.h"
#include "decode/ppm_records.h"

namespace zeq {

bool LzDecoder::StartPpmBlock() {
  return ppm.StartPpmBlock(ppmInput, ppmEscape);
}

bool LzDecoder::DecodePpmStep() {
  // Literals go straight into the window; everything else syncs writePos.
  uint32_t wp = writePos;
  // Back to the entry loop once the output passes its limit (see
  // WatchesOutputLimit): unflushed bytes beyond `allowed` pass it.
  uint32_t allowed = kWindowSize;
  if (WatchesOutputLimit() && outputLimit - outputCount < kWindowSize) {
    allowed = static_cast<uint32_t>(outputLimit - outputCount);
  }
  for (;;) {
    int c = ppm.DecodePpmChar();
    if (c < 0) {
      writePos = wp;
      return false;
    }
    if (c != ppmEscape) {
      window[wp] = static_cast<uint8_t>(c);
      wp = (wp + 1) & kWindowMask;
    } else {
      writePos = wp;
      int n = ppm.DecodePpmChar();
      switch (n) {
        case 0:
          // A new block of either kind; an LZ one continues in the LZ loop.
          if (!ReadCodeTables()) return false;
          if (!blockIsPpm) return true;
          break;
        case 2:
        case -1:
          return false;
        case 3:
          if (!ReadPpmFilterRecord()) return false;
          break;
        case 4:
        case 5: {
          uint32_t length, distance;
          if (!ReadPpmMatch(ppm, n, length, distance)) return false;
          CopyMatch(length, distance);
          break;
        }
        default:
          window[wp] = static_cast<uint8_t>(c);
          writePos = (wp + 1) & kWindowMask;
          break;
      }
      wp = writePos;
    }
    if (input.bytePos > input.refillMark ||
        (flushedPos != wp && ((flushedPos - wp) & kWindowMask) < kMaxLzMatch) ||
        ((wp - flushedPos) & kWindowMask) > allowed) {
      break;
    }
  }
  writePos = wp;
  return true;
}

bool LzDecoder::ReadPpmFilterRecord() {
  if (!ppmRecord) ppmRecord = std::make_unique<uint8_t[]>(kPpmRecordMax);
  uint8_t first;
  int32_t length;
  if (!zeq::ReadPpmFilterRecord(ppm, first, ppmRecord.get(), length)) return false;
  return AddFilter(first, ppmRecord.get(), length);
}

bool LzDecoder::AddFilter(uint8_t first, const uint8_t* bytes, int32_t length) {
  return filters.AddFilter(machine, first, bytes, static_cast<uint32_t>(length), writePos,
                           flushedPos);
}

void LzDecoder::ResetFilters() {
  filters.ResetFilters();
}

}  // namespace zeq
