// Long repeats inside a PPM block: text that recurs whole (licence texts,
// copied headers) and code that recurs (functions shared by programs, tables)
// is sent as a match (escape, 4, distance, length) instead of through the
// model. A match of 32..287 bytes costs six model characters, far less than
// even a well-predicted run of characters, and the decoder copies its bytes
// without touching the model, which is also the fastest way to extract them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeq {

class PpmEncoder;

// Codes `data` in consecutive parts as literals and matches of at least
// `minLength` bytes (0: literals only) whose source lies in `data` before them, no further back
// than the decoder's window holds. A match never runs past the end of a part,
// so what the caller puts in the block between parts (filter records) is read
// by the decoder exactly at that point.
class PpmLongMatcher {
 public:
  PpmLongMatcher(const uint8_t* data, size_t size, uint32_t minLength);

  // Codes data[done(), end). False when the encoder fails.
  bool EncodeUpTo(PpmEncoder& encoder, size_t end);
  size_t done() const { return pos_; }

 private:
  // Enters the positions before `pos` into the table.
  void HashUpTo(size_t pos);
  uint32_t Bucket() const;

  const uint8_t* data_;
  size_t size_;
  uint32_t minLength_;
  std::vector<uint32_t> table_;  // last position + 1 of each bucket (0: none)
  uint64_t hash_ = 0;            // rolling hash of data_[hashed_, hashed_ + key)
  size_t hashed_ = 0;
  size_t pos_ = 0;
};

// All of `data` as one part.
bool EncodeWithLongMatches(PpmEncoder& encoder, const uint8_t* data, size_t size,
                           uint32_t minLength);

}  // namespace zeq
