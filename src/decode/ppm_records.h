// What follows the escape byte inside a PPM block, read as model characters:
// the framing of a filter record (code 3) and the parameters of the two
// match forms (codes 4 and 5). The LZ decoder acts on the results.
#pragma once

#include <cstdint>

#include "decode/ppm_model.h"

namespace zeq {

inline constexpr int32_t kPpmRecordMax = 0xFFFF;

// Reads a record's first byte and its 1..65535 body bytes into `bytes`
// (room for kPpmRecordMax). False when a character cannot be decoded.
bool ReadPpmFilterRecord(PpmModel& model, uint8_t& first, uint8_t* bytes, int32_t& length);

// Code 4: three distance bytes and a length byte; code 5: a length byte with
// distance 1. False for another code or a character that cannot be decoded.
bool ReadPpmMatch(PpmModel& model, int code, uint32_t& length, uint32_t& distance);

}  // namespace zeq
