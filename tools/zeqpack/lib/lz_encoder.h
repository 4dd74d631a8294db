// LZ compressor producing the packed data of unpack version 29: levels 1..5
// (methods 0x31..0x35), solid continuation across entries.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zeqpack/lib/lz_block_writer.h"
#include "zeqpack/lib/lz_match_finder.h"

namespace zeq {

class LzEncoder {
 public:
  static constexpr int kMinLevel = 1;
  static constexpr int kMaxLevel = 5;
  static constexpr int kDefaultLevel = 3;

  explicit LzEncoder(int level = kDefaultLevel);

  // The method byte of entries written at `level` (0x31..0x35).
  static uint8_t MethodForLevel(int level) { return static_cast<uint8_t>(0x30 + level); }

  // Appends the packed data of one entry to `out`. With `solidContinue` the
  // entry continues the previous one's window, distances and tables.
  void Encode(const uint8_t* data, size_t size, bool solidContinue, std::vector<uint8_t>& out);

 private:
  struct Choice {
    uint32_t length = 0;
    uint32_t distance = 0;
    int32_t recent = -1;  // index into recent distances, or -1
    int32_t gain = 0;
  };

  Choice Best(uint32_t pos, uint32_t end);
  void Emit(const Choice& c);
  void FlushTokens(bool final);

  int level_;
  bool lazy_;
  int lazySteps_;
  LzMatchFinder finder_;
  LzBlockWriter writer_;
  std::vector<LzToken> tokens_;

  // Mirror of the decoder's copy state.
  uint32_t recent_[4] = {};
  uint32_t repeatLength_ = 0;
  bool started_ = false;
};

}  // namespace zeq
