// The seven standard filters, recognised by bytecode length and CRC-32 and run
// as native code over machine memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

enum StandardFilterKind : uint32_t {
  KindNone = 0,
  KindX86Call = 1,
  KindX86CallJump = 2,
  KindIa64Branch = 3,
  KindRgb = 4,
  KindAudio = 5,
  KindDelta = 6,
  KindUpperCase = 7,
};

struct StandardFilterRow {
  uint32_t length;
  uint32_t crc;
  StandardFilterKind kind;
};
extern const StandardFilterRow standardFilters[7];

// Branch-capable slots of the 128-bit bundle templates 16..31.
extern const uint8_t bundleMask[16];

// Kind of the standard filter whose bytecode has this length and CRC, or 0.
StandardFilterKind FindStandardFilter(const uint8_t* code, size_t size);

// Runs the native filter over machine memory (kFilterMemorySize plus spare
// bytes) with the registers at the start of the run; unknown kinds do nothing.
// Parameters that could reach outside memory are clamped, see the definition.
void RunStandardFilter(uint32_t kind, uint8_t* memory, const uint32_t regs[8]);

// Kinds 1 and 2 over a region at memory + 0 whose output count starts at
// base; nothing for a size of 0x3C000 or more.
void RunX86(uint8_t* memory, uint32_t size, uint32_t base, bool withJumps);

uint32_t ReadBundleBits(const uint8_t* data, uint32_t bitPos, uint32_t count);
void WriteBundleBits(uint8_t* data, uint32_t value, uint32_t bitPos, uint32_t count);

}  // namespace zeq
