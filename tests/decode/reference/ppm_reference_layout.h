// Byte layouts of the reference PPM model (test-only, keep unchanged).
// Byte layouts of the PPM model's structures inside the arena. Everything is
// addressed by 32-bit offsets from the arena base (0 is null), so a state is
// 6 bytes and a context one 12-byte unit on every build. Fields are read and
// written little-endian through memcpy: a one-state context keeps its state in
// the bytes that hold `weightSum` and `states` of larger contexts, and rules
// that read those fields must see exactly those bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include "base/byte_order.h"

namespace zeq::reference::ppm {

inline constexpr uint32_t kUnitSize = 12;
inline constexpr uint32_t kStateSize = 6;

// PpmState: ch (byte), weight (byte), child (offset).
inline constexpr uint32_t kStateCh = 0;
inline constexpr uint32_t kStateWeight = 1;
inline constexpr uint32_t kStateChild = 2;

// PpmContext: stateCount (u16), then weightSum (u16) and states (offset), or
// the soleState in those same 6 bytes; then parent (offset).
inline constexpr uint32_t kContextCount = 0;
inline constexpr uint32_t kContextWeightSum = 2;
inline constexpr uint32_t kContextStates = 4;
inline constexpr uint32_t kContextSole = 2;
inline constexpr uint32_t kContextParent = 8;

inline uint16_t Load16(const uint8_t* p) {
  return LoadLe16(p);
}
inline uint32_t Load32(const uint8_t* p) {
  return LoadLe32(p);
}
inline void Store16(uint8_t* p, uint16_t v) {
  StoreLe16(p, v);
}
inline void Store32(uint8_t* p, uint32_t v) {
  StoreLe32(p, v);
}

}  // namespace zeq::reference::ppm
