#include "zeqpack/lib/ppm/ppm_long_matches.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "decode/lz_decoder.h"
#include "zeqpack/lib/meter/work_meter.h"
#include "zeqpack/lib/ppm/ppm_encoder.h"

namespace zeq {

namespace {

// Positions are indexed by a hash of the 32 bytes starting there, the
// shortest match the block can carry.
constexpr uint32_t kKey = 32;
constexpr uint32_t kMaxLength = 287;
constexpr int kHashBits = 22;
// The source must still be in the decoder's window when the copy runs.
constexpr size_t kMaxDistance = kWindowSize - 1024;
constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

// Rolling polynomial hash over kKey bytes.
struct RollingHash {
  uint64_t value = 0;
  uint64_t outFactor = 1;  // kMul ** kKey
  RollingHash() {
    for (uint32_t i = 0; i < kKey; ++i) outFactor *= kMul;
  }
  void Add(uint8_t in) { value = value * kMul + in + 1; }
  void Roll(uint8_t out, uint8_t in) { value = value * kMul + in + 1 - outFactor * (out + 1); }
  uint32_t Bucket() const { return static_cast<uint32_t>((value * kMul) >> (64 - kHashBits)); }
};

}  // namespace

bool EncodeWithLongMatches(PpmEncoder& encoder, const uint8_t* data, size_t size,
                           uint32_t minLength) {
  minLength = std::clamp(minLength, kKey, kMaxLength);
  if (size < kKey * 2) return encoder.EncodeLiterals(data, size);
  // Last position + 1 of each bucket (0: none).
  std::vector<uint32_t> table(size_t{1} << kHashBits, 0);
  RollingHash h;
  for (uint32_t i = 0; i < kKey; ++i) h.Add(data[i]);
  size_t hashed = 0;  // h covers data[hashed, hashed + kKey)
  auto advanceTo = [&](size_t pos) {
    while (hashed < pos) {
      table[h.Bucket()] = static_cast<uint32_t>(hashed + 1);
      if (hashed + kKey < size) h.Roll(data[hashed], data[hashed + kKey]);
      ++hashed;
    }
  };
  size_t literalsFrom = 0;
  size_t pos = 0;
  while (pos + kKey <= size) {
    advanceTo(pos);
    uint32_t candidate = table[h.Bucket()];
    size_t length = 0;
    size_t distance = 0;
    if (candidate != 0) {
      size_t from = candidate - 1;
      distance = pos - from;
      if (distance <= kMaxDistance) {
        // Distance 1 has its own code, which carries at most 259 bytes.
        size_t limit = std::min<size_t>(distance == 1 ? 259 : kMaxLength, size - pos);
        while (length < limit && data[from + length] == data[pos + length]) ++length;
      }
    }
    if (length < minLength) {
      ++pos;
      continue;
    }
    if (!encoder.EncodeLiterals(data + literalsFrom, pos - literalsFrom)) return false;
    if (!encoder.EncodeMatch(static_cast<uint32_t>(length), static_cast<uint32_t>(distance))) {
      return false;
    }
    work::Advance(length);
    pos += length;
    literalsFrom = pos;
  }
  return encoder.EncodeLiterals(data + literalsFrom, size - literalsFrom);
}

}  // namespace zeq
