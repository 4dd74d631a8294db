/*
 * Decodes the parameters that follow an escape in a PPM block, one model character at a time: a
 * filter record's length-coded body, or a match's length and distance chosen by code. Any
 * character that fails to decode returns false at once.
 */
#include "decode/ppm_records.h"

namespace zeq {

bool ReadPpmFilterRecord(PpmModel& model, uint8_t& first, uint8_t* bytes, int32_t& length) {
  int c = model.DecodePpmChar();
  if (c < 0) return false;
  first = static_cast<uint8_t>(c);
  // The low three bits give lengths 1 to 6 directly, while 7 and 8 select extended forms: c = 6
  // reads n = 3 and gives 10.
  length = (c & 7) + 1;
  if (length == 7) {
    int n = model.DecodePpmChar();
    if (n < 0) return false;
    length = n + 7;
  } else if (length == 8) {
    int high = model.DecodePpmChar();
    if (high < 0) return false;
    int low = model.DecodePpmChar();
    if (low < 0) return false;
    length = high * 256 + low;
  }
  for (int32_t i = 0; i < length; ++i) {
    int b = model.DecodePpmChar();
    if (b < 0) return false;
    bytes[i] = static_cast<uint8_t>(b);
  }
  return true;
}

bool ReadPpmMatch(PpmModel& model, int code, uint32_t& length, uint32_t& distance) {
  if (code == 4) {
    uint32_t d = 0;
    for (int i = 0; i < 3; ++i) {
      int c = model.DecodePpmChar();
      if (c < 0) return false;
      // The distance is built high byte first, so 00 01 00 gives 256 and distance 258.
      d = (d << 8) | static_cast<uint32_t>(c);
    }
    int l = model.DecodePpmChar();
    if (l < 0) return false;
    distance = d + 2;
    length = static_cast<uint32_t>(l) + 32;
    return true;
  }
  if (code == 5) {
    int l = model.DecodePpmChar();
    if (l < 0) return false;
    distance = 1;
    length = static_cast<uint32_t>(l) + 4;
    return true;
  }
  return false;
}

}  // namespace zeq
