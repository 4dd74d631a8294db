#include "zeqpack/lib/ppm/ppm_long_matches.h"

#include <algorithm>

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

// kMul ** kKey: what the byte leaving the rolling hash weighs.
constexpr uint64_t OutFactor() {
  uint64_t f = 1;
  for (uint32_t i = 0; i < kKey; ++i) f *= kMul;
  return f;
}
constexpr uint64_t kOutFactor = OutFactor();

}  // namespace

PpmLongMatcher::PpmLongMatcher(const uint8_t* data, size_t size, uint32_t minLength)
    : data_(data), size_(size), minLength_(std::clamp(minLength, kKey, kMaxLength)) {
  // No table: every byte a literal (matches off, or too short to hold one).
  if (minLength == 0 || size_ < kKey * 2) return;
  table_.assign(size_t{1} << kHashBits, 0);
  for (uint32_t i = 0; i < kKey; ++i) hash_ = hash_ * kMul + data_[i] + 1;
}

uint32_t PpmLongMatcher::Bucket() const {
  return static_cast<uint32_t>((hash_ * kMul) >> (64 - kHashBits));
}

void PpmLongMatcher::HashUpTo(size_t pos) {
  for (; hashed_ < pos; ++hashed_) {
    table_[Bucket()] = static_cast<uint32_t>(hashed_ + 1);
    if (hashed_ + kKey < size_) {
      hash_ = hash_ * kMul + data_[hashed_ + kKey] + 1 - kOutFactor * (data_[hashed_] + 1);
    }
  }
}

bool PpmLongMatcher::EncodeUpTo(PpmEncoder& encoder, size_t end) {
  end = std::min(end, size_);
  if (end <= pos_) return true;
  size_t literalsFrom = pos_;
  size_t pos = pos_;
  while (!table_.empty() && pos + kKey <= end) {
    HashUpTo(pos);
    const uint32_t candidate = table_[Bucket()];
    size_t length = 0;
    size_t distance = 0;
    if (candidate != 0) {
      const size_t from = candidate - 1;
      distance = pos - from;
      if (distance <= kMaxDistance) {
        // Distance 1 has its own code, which carries at most 259 bytes.
        const size_t limit = std::min<size_t>(distance == 1 ? 259 : kMaxLength, end - pos);
        while (length < limit && data_[from + length] == data_[pos + length]) ++length;
      }
    }
    if (length < minLength_) {
      ++pos;
      continue;
    }
    if (!encoder.EncodeLiterals(data_ + literalsFrom, pos - literalsFrom) ||
        !encoder.EncodeMatch(static_cast<uint32_t>(length), static_cast<uint32_t>(distance))) {
      return false;
    }
    work::Advance(length);
    pos += length;
    literalsFrom = pos;
  }
  pos_ = end;
  return encoder.EncodeLiterals(data_ + literalsFrom, end - literalsFrom);
}

bool EncodeWithLongMatches(PpmEncoder& encoder, const uint8_t* data, size_t size,
                           uint32_t minLength) {
  PpmLongMatcher matcher(data, size, minLength);
  return matcher.EncodeUpTo(encoder, size);
}

}  // namespace zeq
