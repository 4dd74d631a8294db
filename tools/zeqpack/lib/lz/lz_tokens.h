// The units an LZ block is written from: each token names the exact code
// form it takes in the stream.
#pragma once

#include <cstdint>

namespace zeq {

enum class LzTokenKind : uint8_t {
  Literal,     // value = the byte
  Match,       // length (as copied, 3..260) and value = distance (1..4194304)
  Recent,      // slot = recent distance 0..3, length 2..257
  RepeatLast,  // repeats the previous copy's length and distance
  Short,       // length 2, value = distance 1..256
  NewTables,   // ends the block; slot = one of the kTables* modes
  Filter,      // value = index of a framed filter record in the writer's list
};

inline constexpr uint8_t kTablesAuto = 0;   // fresh or delta lengths, whichever is shorter
inline constexpr uint8_t kTablesFresh = 1;  // lengths sent as they are
inline constexpr uint8_t kTablesDelta = 2;  // lengths sent against the previous ones

struct LzToken {
  LzTokenKind kind;
  uint8_t slot;
  uint16_t length;
  uint32_t value;

  static LzToken Literal(uint8_t b) { return {LzTokenKind::Literal, 0, 1, b}; }
  static LzToken Match(uint32_t length, uint32_t distance) {
    return {LzTokenKind::Match, 0, static_cast<uint16_t>(length), distance};
  }
  static LzToken Recent(uint32_t slot, uint32_t length) {
    return {LzTokenKind::Recent, static_cast<uint8_t>(slot), static_cast<uint16_t>(length), 0};
  }
  static LzToken RepeatLast() { return {LzTokenKind::RepeatLast, 0, 0, 0}; }
  static LzToken Short(uint32_t distance) { return {LzTokenKind::Short, 0, 2, distance}; }
  static LzToken Filter(uint32_t record) { return {LzTokenKind::Filter, 0, 0, record}; }
  static LzToken NewTables(uint8_t mode) { return {LzTokenKind::NewTables, mode, 0, 0}; }
};

// The decoder's copy state that the choice of code forms depends on.
struct LzCopyState {
  uint32_t recent[4] = {};
  uint32_t repeatLength = 0;

  void Apply(const LzToken& t) {
    switch (t.kind) {
      case LzTokenKind::Match:
      case LzTokenKind::Short:
        recent[3] = recent[2];
        recent[2] = recent[1];
        recent[1] = recent[0];
        recent[0] = t.value;
        repeatLength = t.length;
        break;
      case LzTokenKind::Recent: {
        uint32_t d = recent[t.slot];
        for (uint32_t k = t.slot; k > 0; --k) recent[k] = recent[k - 1];
        recent[0] = d;
        repeatLength = t.length;
        break;
      }
      default:
        break;
    }
  }
  bool operator==(const LzCopyState&) const = default;
};

// Shortest match the Match form can code at `distance`.
inline uint32_t MinMatchLength(uint32_t distance) {
  return distance >= 0x40000 ? 5 : distance >= 0x2000 ? 4 : 3;
}

}  // namespace zeq
