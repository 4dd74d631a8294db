// Filter records as the encoders write them: the record body (flags byte and
// fields) and its framing with the length form in the flags' low bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeq {

struct FilterRecordFields {
  bool withNumber = true;   // else the reader reuses the previous number
  uint32_t number = 0;      // filter number; written as number + 1
  bool resetFirst = false;  // write number 0: the reader forgets every filter first
  uint32_t start = 0;       // region start relative to the write position
  bool withLength = true;   // else the reader reuses the number's last length
  uint32_t length = 0;
  uint8_t registerMask = 0;  // bit i: regs[i] follows
  uint32_t regs[7] = {};
  std::vector<uint8_t> bytecode;  // only for a number the reader has not seen
  std::vector<uint8_t> userData;
};

// The flags byte (low three bits 0) and the body bytes.
struct FilterRecordBody {
  uint8_t first = 0;
  std::vector<uint8_t> bytes;
};

FilterRecordBody BuildFilterRecord(const FilterRecordFields& fields);

// The record as it follows the filter symbol: flags byte with the length form,
// optional length bytes, then the body.
std::vector<uint8_t> FrameFilterRecord(const FilterRecordBody& body);

}  // namespace zeq
