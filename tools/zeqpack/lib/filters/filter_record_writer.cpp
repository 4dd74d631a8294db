/*
 * BuildFilterRecord packs the fields into a flags byte and a bit stream of variable-length
 * numbers. FrameFilterRecord then puts that flags byte, with the body's length form, in front of
 * the body.
 */
#include "zeqpack/lib/filters/filter_record_writer.h"

#include "zeqpack/lib/filters/var_bit_writer.h"

namespace zeq {

FilterRecordBody BuildFilterRecord(const FilterRecordFields& f) {
  FilterRecordBody body;
  VarBitWriter out;
  // resetFirst wins and writes 0, so a real filter number n is always stored as n + 1.
  if (f.withNumber || f.resetFirst) {
    body.first |= 0x80;
    out.PutVarNumber(f.resetFirst ? 0 : f.number + 1);
  }
  uint32_t start = f.start;
  // Starts of 258 or more set 0x40 and store start - 258, e.g. 300 is stored as 42.
  if (start >= 258) {
    body.first |= 0x40;
    start -= 258;
  }
  out.PutVarNumber(start);
  if (f.withLength) {
    body.first |= 0x20;
    out.PutVarNumber(f.length);
  }
  if (f.registerMask & 0x7F) {
    body.first |= 0x10;
    out.Put(f.registerMask & 0x7F, 7);
    for (uint32_t i = 0; i < 7; ++i) {
      if (f.registerMask & (1u << i)) out.PutVarNumber(f.regs[i]);
    }
  }
  if (!f.bytecode.empty()) {
    out.PutVarNumber(uint32_t(f.bytecode.size()));
    for (uint8_t b : f.bytecode) out.Put(b, 8);
  }
  if (!f.userData.empty()) {
    body.first |= 0x08;
    out.PutVarNumber(uint32_t(f.userData.size()));
    for (uint8_t b : f.userData) out.Put(b, 8);
  }
  body.bytes = std::move(out.bytes());
  return body;
}

std::vector<uint8_t> FrameFilterRecord(const FilterRecordBody& body) {
  std::vector<uint8_t> out;
  const size_t n = body.bytes.size();
  uint8_t first = body.first & 0xF8;
  // Length forms: 1 to 6 bytes go in the low bits as n - 1. 7 to 262 bytes go as 6 plus one byte n
  // - 7 (n = 10 gives 6 and 3). Anything else goes as 7 plus n in two bytes, high first, and an
  // empty body also lands there.
  if (n >= 1 && n <= 6) {
    out.push_back(uint8_t(first | (n - 1)));
  } else if (n >= 7 && n < 7 + 256) {
    out.push_back(uint8_t(first | 6));
    out.push_back(uint8_t(n - 7));
  } else {
    out.push_back(uint8_t(first | 7));
    out.push_back(uint8_t(n >> 8));
    out.push_back(uint8_t(n));
  }
  out.insert(out.end(), body.bytes.begin(), body.bytes.end());
  return out;
}

}  // namespace zeq
