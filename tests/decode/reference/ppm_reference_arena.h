// The PPM arena as it stood before the decoder's speed work (test-only
// reference, keep unchanged).
// The PPM model's memory: one block carved into 12-byte units. The bottom is
// a text area growing upward one byte per coded symbol; the rest is the units
// area from which contexts (one unit) and state lists (1..128 units) are taken
// and to which they return through 38 free lists of block sizes. Blocks are
// named by 32-bit offsets from the base; 0 is null (the text area starts
// there and its first byte is never handed out as a block or a position).
#pragma once

#include <cstdint>

namespace zeq::reference {

class PpmArena {
 public:
  static constexpr int kClassCount = 38;

  PpmArena();
  ~PpmArena();
  PpmArena(const PpmArena&) = delete;
  PpmArena& operator=(const PpmArena&) = delete;

  // Holds megabytes << 20 bytes; keeps the memory when the size is unchanged.
  // Ends the process through ReportOutOfMemory when it cannot allocate.
  bool StartArena(uint32_t megabytes);
  void StopArena();
  void ResetArena();

  uint32_t TakeContextUnit();
  uint32_t TakeUnits(uint32_t n);
  uint32_t GrowBlock(uint32_t p, uint32_t n);
  uint32_t ShrinkBlock(uint32_t p, uint32_t oldN, uint32_t newN);
  void ReleaseBlock(uint32_t p, uint32_t n);

  uint8_t* Base() const { return base_; }
  uint32_t capacity() const { return capacity_; }

  // Size classes: units held by class k, and the smallest class for n units.
  static uint32_t UnitsOfClass(int k);
  static int ClassOfUnits(uint32_t n);

  // Offsets; the model writes text at textPos and compares it with unitsBase.
  uint32_t arenaEnd = 0;
  uint32_t textPos = 0;
  uint32_t unitsBase = 0;
  uint32_t lowFree = 0;
  uint32_t highFree = 0;

 private:
  void Push(uint32_t p, int k);
  uint32_t Pop(int k);
  uint32_t AllocSlow(int k);
  void CutBlock(uint32_t p, int oldClass, int newClass);
  void MergeFreeBlocks();

  uint8_t* base_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t sentinel_ = 0;
  uint32_t freeLists_[kClassCount] = {};
  uint8_t mergeCountdown_ = 0;
};

}  // namespace zeq::reference
