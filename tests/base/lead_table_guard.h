// Swaps the process lead-byte table for a test and puts the real one back.
#pragma once

#include "base/lead_bytes.h"

namespace zeq::test {

class LeadTableGuard {
 public:
  LeadTableGuard() : saved_(ProcessLeadBytes()) {}
  ~LeadTableGuard() { ProcessLeadBytes() = saved_; }

  // A double-byte code page in the manner of Shift-JIS: 0x81-0x9F and
  // 0xE0-0xFC start two-byte characters whose second byte may be '\' (0x5C).
  static void UseDoubleByte() {
    LeadByteTable& t = ProcessLeadBytes();
    for (int c = 0; c < 256; ++c) {
      t.length[c] = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
    }
    t.multiByte = true;
    t.utf8 = false;
  }
  // UTF-8, the POSIX code page, whatever the system's is.
  static void UseUtf8() {
    LeadByteTable& t = ProcessLeadBytes();
    for (int c = 0; c < 256; ++c) {
      t.length[c] = c >= 0xF0 && c <= 0xF7   ? 4
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xC0 && c <= 0xDF ? 2
                                             : 1;
    }
    t.multiByte = true;
    t.utf8 = true;
  }
  static void UseSingleByte() {
    LeadByteTable& t = ProcessLeadBytes();
    for (int c = 0; c < 256; ++c) t.length[c] = 1;
    t.multiByte = false;
    t.utf8 = false;
  }

 private:
  LeadByteTable saved_;
};

}  // namespace zeq::test
