// Placeholders for the PPM blocks and the filter records until their
// decoders are joined to the LZ decoder: meeting either ends the entry
// (which then fails its CRC), and no filter is ever pending.
#include "decode/lz_decoder.h"

namespace zeq {

bool LzDecoder::StartPpmBlock() {
  return false;
}

bool LzDecoder::DecodePpmStep() {
  return false;
}

bool LzDecoder::AddFilter(uint8_t, const uint8_t*, int32_t) {
  return false;
}

void LzDecoder::ResetFilters() {}

bool LzDecoder::FlushFilteredRegions(uint32_t&) {
  return true;
}

bool LzDecoder::HasPendingFilters() const {
  return false;
}

}  // namespace zeq
