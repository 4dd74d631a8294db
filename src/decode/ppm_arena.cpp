/*
 * Serves the PPM model's memory as one block addressed by 32-bit offsets from base_. Text bytes
 * grow upward from offset 0 (textPos) and the units area starts at unitsBase; inside it, context
 * units come downward from highFree and state blocks upward from lowFree. Freed blocks go onto one
 * singly linked list per size class, with the link in the block's first four bytes and 0 marking
 * an empty list. When the gap and the lists run dry, AllocSlow may merge neighbouring free blocks,
 * split a larger one or lower unitsBase toward the text, and returns 0 when none of these finds
 * room. ResetArena lays out a block that StartArena has obtained.
 */
#include "decode/ppm_arena.h"

#include <cstdlib>
#include <cstring>

#include "base/error_state.h"
#include "base/memory.h"
#include "decode/ppm_layout.h"
#include "platform/memory_advice.h"

namespace zeq {

using ppm::kUnitSize;
using ppm::Load16;
using ppm::Load32;
using ppm::Store16;
using ppm::Store32;

namespace {

// Written over the first two bytes of each free block while MergeFreeBlocks runs; the merge treats
// any following block whose first two bytes hold this value as free.
constexpr uint16_t kFreeStamp = 0xFFFF;

// Bytes past `capacity`: 12 that are never written (a free block at the very
// end must not see a free stamp after itself) and the merge list's sentinel.
constexpr uint32_t kTailBytes = 2 * kUnitSize;

// Size classes: the units each class holds, and, at index n-1, the smallest class holding at least
// n units.
struct UnitTables {
  uint8_t unitsOfClass[PpmArena::kClassCount];
  uint8_t classOfUnits[128];
};

constexpr UnitTables BuildUnitTables() {
  UnitTables t{};
  // Classes 0-3 step by 1 unit, 4-7 by 2, 8-11 by 3, the rest by 4.
  uint32_t n = 0;
  for (int k = 0; k < PpmArena::kClassCount; ++k) {
    // Units per class: 1, 2, 3, 4, then 6, 8, 10, 12, then 15, 18, 21, 24, then 28 up to 128 in
    // steps of 4; the static_assert below checks that the last class holds 128 units.
    n += k < 4 ? 1 : k < 8 ? 2 : k < 12 ? 3 : 4;
    t.unitsOfClass[k] = static_cast<uint8_t>(n);
  }
  for (int i = 0, c = 0; i < 128; ++i) {
    // A request of 5 units maps to the 6-unit class, and one of 25 units maps to the 28-unit
    // class.
    if (t.unitsOfClass[c] < i + 1) ++c;
    t.classOfUnits[i] = static_cast<uint8_t>(c);
  }
  return t;
}

constexpr UnitTables kTables = BuildUnitTables();
static_assert(kTables.unitsOfClass[PpmArena::kClassCount - 1] == 128);
constexpr const uint8_t* kUnitsOfClass = kTables.unitsOfClass;
constexpr const uint8_t* kClassOfUnits = kTables.classOfUnits;

}  // namespace

uint32_t PpmArena::UnitsOfClass(int k) {
  return kUnitsOfClass[k];
}
int PpmArena::ClassOfUnits(uint32_t n) {
  return kClassOfUnits[n - 1];
}

PpmArena::PpmArena() = default;

PpmArena::~PpmArena() {
  StopArena();
}

bool PpmArena::StartArena(uint32_t megabytes) {
  uint32_t size = megabytes << 20;
  if (size == capacity_ && base_ != nullptr) return true;
  StopArena();
  // The zeroed tail past capacity means a free block that ends at capacity sees no free stamp
  // after itself, and sentinel_ (the second tail unit) holds the merge ring's head.
  uint32_t bytes = size + kTailBytes;
  base_ = static_cast<uint8_t*>(MemAlloc(bytes));
  if (base_ == nullptr) ReportOutOfMemory();
  AdviseRandomAccess(base_, bytes);
  std::memset(base_ + size, 0, kTailBytes);
  capacity_ = size;
  arenaEnd = size / kUnitSize * kUnitSize;
  sentinel_ = size + kUnitSize;
  return true;
}

void PpmArena::StopArena() {
  if (capacity_ != 0 || base_ != nullptr) {
    capacity_ = 0;
    MemFree(base_);
    base_ = nullptr;
  }
  arenaEnd = textPos = unitsBase = lowFree = highFree = 0;
}

void PpmArena::ResetArena() {
  std::memset(freeLists_, 0, sizeof(freeLists_));
  textPos = 0;
  // The units area gets 84 bytes for every 8 * kUnitSize bytes of capacity, and the text gets the
  // rest from offset 0 up. With 12-byte units and 1 MiB: 1048576 / 8 / 12 = 10922, times 84 =
  // 917448 bytes of units, which leaves 131128 for text.
  uint32_t size2 = 84 * ((capacity_ / 8) / kUnitSize);
  uint32_t size1 = capacity_ - size2;
  unitsBase = lowFree = size1;
  highFree = lowFree + size2;
  mergeCountdown_ = 0;
}

void PpmArena::Push(uint32_t p, int k) {
  // A listed block keeps only the offset of the next free block, in its first four bytes.
  Store32(base_ + p, freeLists_[k]);
  freeLists_[k] = p;
}

uint32_t PpmArena::Pop(int k) {
  uint32_t p = freeLists_[k];
  freeLists_[k] = Load32(base_ + p);
  return p;
}

uint32_t PpmArena::TakeContextUnit() {
  // One unit is taken from the top of the gap first, then from class 0's list, then through
  // AllocSlow.
  if (highFree != lowFree) return highFree -= kUnitSize;
  if (freeLists_[0] != 0) return Pop(0);
  return AllocSlow(0);
}

uint32_t PpmArena::TakeUnits(uint32_t n) {
  // n is rounded up to its class, and the gap serves it only while the whole class size still fits
  // below highFree.
  int k = kClassOfUnits[n - 1];
  if (freeLists_[k] != 0) return Pop(k);
  uint32_t p = lowFree;
  uint32_t next = lowFree + kUnitsOfClass[k] * kUnitSize;
  if (next <= highFree) {
    lowFree = next;
    return p;
  }
  return AllocSlow(k);
}

uint32_t PpmArena::AllocSlow(int k) {
  // The first slow call merges. After that, a merge comes once 255 calls have fallen through to
  // the end without finding a larger free block, because the countdown is decremented only there.
  if (mergeCountdown_ == 0) {
    mergeCountdown_ = 255;
    MergeFreeBlocks();
    if (freeLists_[k] != 0) return Pop(k);
  }
  for (int i = k + 1; i < kClassCount; ++i) {
    if (freeLists_[i] != 0) {
      uint32_t p = Pop(i);
      CutBlock(p, i, k);
      return p;
    }
  }
  --mergeCountdown_;
  uint32_t b = kUnitsOfClass[k] * kUnitSize;
  // Room below unitsBase is taken only while unitsBase stays strictly above textPos, so no block
  // starts at offset 0, which is the failure value.
  if (static_cast<int64_t>(b) < static_cast<int64_t>(unitsBase) - static_cast<int64_t>(textPos)) {
    unitsBase -= b;
    return unitsBase;
  }
  return 0;
}

void PpmArena::CutBlock(uint32_t p, int oldClass, int newClass) {
  // The remainder d is pushed as one class, or, when d falls between two class sizes, as the next
  // smaller class plus the rest. Cutting 15 units down to 6 leaves 9, which is pushed as 8 units
  // and then 1.
  uint32_t d = kUnitsOfClass[oldClass] - kUnitsOfClass[newClass];
  uint32_t q = p + kUnitsOfClass[newClass] * kUnitSize;
  int j = kClassOfUnits[d - 1];
  if (kUnitsOfClass[j] != d) {
    --j;
    Push(q, j);
    q += kUnitsOfClass[j] * kUnitSize;
    d -= kUnitsOfClass[j];
  }
  Push(q, kClassOfUnits[d - 1]);
}

uint32_t PpmArena::GrowBlock(uint32_t p, uint32_t n) {
  // Grows a block of n units to n+1 (n below 128). The block moves only when n+1 crosses into a
  // larger class: the n units are copied and the old block is freed. The result is 0, with the old
  // block kept, when no room is found.
  int i = kClassOfUnits[n - 1];
  int j = kClassOfUnits[n];
  if (i == j) return p;
  uint32_t q = TakeUnits(n + 1);
  if (q != 0) {
    std::memcpy(base_ + q, base_ + p, n * kUnitSize);
    Push(p, i);
  }
  return q;
}

uint32_t PpmArena::ShrinkBlock(uint32_t p, uint32_t oldN, uint32_t newN) {
  int i = kClassOfUnits[oldN - 1];
  int j = kClassOfUnits[newN - 1];
  if (i == j) return p;
  // Moving into a free block of the smaller class is preferred; otherwise p stays and its tail is
  // freed.
  if (freeLists_[j] != 0) {
    uint32_t q = Pop(j);
    std::memcpy(base_ + q, base_ + p, newN * kUnitSize);
    Push(p, i);
    return q;
  }
  CutBlock(p, i, j);
  return p;
}

void PpmArena::ReleaseBlock(uint32_t p, uint32_t n) {
  Push(p, kClassOfUnits[n - 1]);
}

// Merge node layout: stamp (u16), unit count (u16), next, previous.
void PpmArena::MergeFreeBlocks() {
  uint8_t* m = base_;
  auto stamp = [m](uint32_t p) { return Load16(m + p); };
  auto count = [m](uint32_t p) { return Load16(m + p + 2); };
  auto next = [m](uint32_t p) { return Load32(m + p + 4); };
  auto prev = [m](uint32_t p) { return Load32(m + p + 8); };
  auto setNext = [m](uint32_t p, uint32_t v) { Store32(m + p + 4, v); };
  auto setPrev = [m](uint32_t p, uint32_t v) { Store32(m + p + 8, v); };
  auto unlink = [&](uint32_t p) {
    setNext(prev(p), next(p));
    setPrev(next(p), prev(p));
  };

  // The gap's first byte is cleared so that a free block ending at lowFree does not read the gap
  // as free. With no gap, that byte starts a used block and is left alone.
  if (lowFree != highFree) m[lowFree] = 0;

  const uint32_t s = sentinel_;
  setNext(s, s);
  setPrev(s, s);
  // Every class list is emptied into one doubly linked ring around the sentinel, and each block is
  // stamped with its unit count.
  for (int k = 0; k < kClassCount; ++k) {
    while (freeLists_[k] != 0) {
      uint32_t p = Pop(k);
      uint32_t after = next(s);
      setNext(p, after);
      setPrev(p, s);
      setPrev(after, p);
      setNext(s, p);
      Store16(m + p, kFreeStamp);
      Store16(m + p + 2, kUnitsOfClass[k]);
    }
  }

  // Absorbs each free block that lies physically after p. The count is 16 bits wide, so a merge
  // that would reach 0x10000 units stops.
  for (uint32_t p = next(s); p != s; p = next(p)) {
    for (;;) {
      uint32_t q = p + count(p) * kUnitSize;
      if (stamp(q) != kFreeStamp || count(p) + count(q) >= 0x10000) break;
      unlink(q);
      Store16(m + p + 2, static_cast<uint16_t>(count(p) + count(q)));
    }
  }

  while (next(s) != s) {
    uint32_t p = next(s);
    unlink(p);
    uint32_t n = count(p);
    // Merged runs are cut back into class blocks: 128-unit pieces first, then the rest. A
    // remainder between two class sizes becomes the next smaller class plus r units; neighbouring
    // sizes differ by at most 4, so r is 1 to 3 and class r-1 holds exactly r units. For example,
    // 27 units become 24 and 3.
    while (n > 128) {
      Push(p, kClassCount - 1);
      p += 128 * kUnitSize;
      n -= 128;
    }
    int k = kClassOfUnits[n - 1];
    if (kUnitsOfClass[k] != n) {
      --k;
      uint32_t r = n - kUnitsOfClass[k];
      Push(p + kUnitsOfClass[k] * kUnitSize, static_cast<int>(r) - 1);
    }
    Push(p, k);
  }
}

}  // namespace zeq
