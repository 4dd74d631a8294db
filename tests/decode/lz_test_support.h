// Shared helpers of the LZ tests: decoding packed bytes from memory and an
// independent model of what a token list decodes to.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "decode/lz_decoder.h"
#include "support/memory_streams.h"
#include "support/pseudo_random.h"
#include "zeqpack/lib/lz/lz_tokens.h"

namespace zeq::test {

// A decoder over memory ends, kept across entries for solid streams.
struct LzHarness {
  MemorySource source;
  MemorySink sink;
  std::unique_ptr<LzDecoder> decoder = std::make_unique<LzDecoder>(source, sink);

  std::vector<uint8_t> Decode(const std::vector<uint8_t>& packed, int64_t limit,
                              bool solid = false) {
    source.Reset(packed);
    sink.bytes.clear();
    decoder->outputLimit = limit;
    decoder->DecodeEntry(29, solid);
    return sink.bytes;
  }
};

// Applies tokens the plain way: a zeroed circular window, byte by byte.
class TokenModel {
 public:
  TokenModel() : window_(4194304, 0) {}

  void Apply(const LzToken& t) {
    switch (t.kind) {
      case LzTokenKind::Literal:
        Put(static_cast<uint8_t>(t.value));
        break;
      case LzTokenKind::Match:
      case LzTokenKind::Short:
        Push(t.value);
        Copy(t.length, t.value);
        break;
      case LzTokenKind::Recent: {
        uint32_t d = recent_[t.slot];
        for (uint32_t k = t.slot; k > 0; --k) recent_[k] = recent_[k - 1];
        recent_[0] = d;
        Copy(t.length, d);
        break;
      }
      case LzTokenKind::RepeatLast:
        if (repeatLength_ != 0) Copy(repeatLength_, repeatDistance_);
        break;
      case LzTokenKind::NewTables:
      case LzTokenKind::Filter:
        break;
    }
  }
  void Apply(const std::vector<LzToken>& tokens) {
    for (const LzToken& t : tokens) Apply(t);
  }
  // Output since the last call.
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  void Put(uint8_t b) {
    window_[pos_] = b;
    pos_ = (pos_ + 1) & 4194303;
    out_.push_back(b);
  }
  void Push(uint32_t d) {
    recent_[3] = recent_[2];
    recent_[2] = recent_[1];
    recent_[1] = recent_[0];
    recent_[0] = d;
  }
  void Copy(uint32_t length, uint32_t distance) {
    repeatLength_ = length;
    repeatDistance_ = distance;
    for (uint32_t k = 0; k < length; ++k) Put(window_[(pos_ - distance) & 4194303]);
  }

  std::vector<uint8_t> window_;
  std::vector<uint8_t> out_;
  uint32_t pos_ = 0;
  uint32_t recent_[4] = {};
  uint32_t repeatLength_ = 0;
  uint32_t repeatDistance_ = 0;
};

}  // namespace zeq::test
