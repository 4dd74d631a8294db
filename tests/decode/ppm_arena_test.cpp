#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "decode/ppm_arena.h"

namespace zeq {
namespace {

constexpr uint32_t kUnit = 12;

// Uses up the never-used gap so that the next allocations take the slow path.
// The units are zeroed as the model's contexts would overwrite them.
void CloseGap(PpmArena& a) {
  std::memset(a.Base() + a.lowFree, 0, a.highFree - a.lowFree);
  a.highFree = a.lowFree;
}

TEST(PpmArenaTest, SizeClassTables) {
  const uint32_t expected[] = {1,  2,  3,  4,  6,   8,   10,  12,  15,  18,  21,  24, 28,
                               32, 36, 40, 44, 48,  52,  56,  60,  64,  68,  72,  76, 80,
                               84, 88, 92, 96, 100, 104, 108, 112, 116, 120, 124, 128};
  for (int k = 0; k < PpmArena::kClassCount; ++k) EXPECT_EQ(PpmArena::UnitsOfClass(k), expected[k]);
  for (uint32_t n = 1; n <= 128; ++n) {
    int k = PpmArena::ClassOfUnits(n);
    EXPECT_GE(PpmArena::UnitsOfClass(k), n);
    if (k > 0) {
      EXPECT_LT(PpmArena::UnitsOfClass(k - 1), n);
    }
  }
  EXPECT_EQ(PpmArena::ClassOfUnits(5), 4);
}

TEST(PpmArenaTest, StartKeepsMemoryOfTheSameSize) {
  PpmArena a;
  ASSERT_TRUE(a.StartArena(1));
  uint8_t* first = a.Base();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(a.capacity(), 1u << 20);
  ASSERT_TRUE(a.StartArena(1));
  EXPECT_EQ(a.Base(), first);
  ASSERT_TRUE(a.StartArena(2));
  EXPECT_EQ(a.capacity(), 2u << 20);
  EXPECT_EQ(a.arenaEnd, (2u << 20) / 12 * 12);
  a.StopArena();
  EXPECT_EQ(a.capacity(), 0u);
  EXPECT_EQ(a.Base(), nullptr);
  a.StopArena();  // twice is harmless
}

TEST(PpmArenaTest, ResetLaysOutTextAndUnits) {
  PpmArena a;
  a.StartArena(1);
  a.ResetArena();
  EXPECT_EQ(a.textPos, 0u);
  EXPECT_EQ(a.unitsBase, 131128u);
  EXPECT_EQ(a.lowFree, 131128u);
  EXPECT_EQ(a.highFree - a.lowFree, 917448u);
  // Contexts come from the top of the gap, lists from its bottom.
  EXPECT_EQ(a.TakeContextUnit(), a.highFree);
  EXPECT_EQ(a.highFree, (1u << 20) - kUnit);
  EXPECT_EQ(a.TakeUnits(5), 131128u);
  EXPECT_EQ(a.lowFree, 131128u + 6 * kUnit);
}

TEST(PpmArenaTest, ReleasedBlocksAreReusedByClass) {
  PpmArena a;
  a.StartArena(1);
  a.ResetArena();
  uint32_t p = a.TakeUnits(7);  // class 6 (10 units)
  a.ReleaseBlock(p, 9);         // same class
  EXPECT_EQ(a.TakeUnits(10), p);
  uint32_t c = a.TakeContextUnit();
  a.ReleaseBlock(c, 1);
  CloseGap(a);
  EXPECT_EQ(a.TakeContextUnit(), c);
}

struct CutCase {
  uint32_t blockUnits;
  uint32_t wanted;
  // Blocks expected on the free lists afterwards: (offset in units, units).
  std::vector<std::pair<uint32_t, uint32_t>> rest;
};

class PpmArenaCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(PpmArenaCutTest, SplitsTheRemainderIntoWholeClasses) {
  const CutCase& t = GetParam();
  PpmArena a;
  a.StartArena(1);
  a.ResetArena();
  // The first slow-path call merges; spend it so that the cut itself is seen.
  uint32_t block = a.TakeUnits(t.blockUnits);
  CloseGap(a);
  a.textPos = a.unitsBase;          // no room below the units either
  EXPECT_EQ(a.TakeUnits(128), 0u);  // merges (nothing free yet) and fails
  a.ReleaseBlock(block, t.blockUnits);
  EXPECT_EQ(a.TakeUnits(t.wanted), block);
  for (auto [offset, units] : t.rest) {
    EXPECT_EQ(a.TakeUnits(units), block + offset * kUnit) << units;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PpmArenaCutTest,
                         ::testing::Values(CutCase{24, 6, {{6, 18}}},
                                           CutCase{28, 1, {{1, 24}, {25, 3}}},
                                           CutCase{128, 100, {{100, 28}}},
                                           CutCase{8, 3, {{3, 4}, {7, 1}}}));

TEST(PpmArenaTest, MergeJoinsNeighbouringFreeBlocks) {
  PpmArena a;
  a.StartArena(1);
  a.ResetArena();
  uint32_t b1 = a.TakeUnits(64);
  uint32_t b2 = a.TakeUnits(64);
  uint32_t b3 = a.TakeUnits(2);
  ASSERT_EQ(b2, b1 + 64 * kUnit);
  ASSERT_EQ(b3, b2 + 64 * kUnit);
  CloseGap(a);
  a.ReleaseBlock(b1, 64);
  a.ReleaseBlock(b2, 64);
  a.ReleaseBlock(b3, 2);
  // 130 free units in a row: one 128-unit block and a 2-unit block.
  EXPECT_EQ(a.TakeUnits(128), b1);
  EXPECT_EQ(a.TakeUnits(2), b1 + 128 * kUnit);
}

TEST(PpmArenaTest, MergeSplitsOddRunsBelowAClass) {
  PpmArena a;
  a.StartArena(1);
  a.ResetArena();
  uint32_t b1 = a.TakeUnits(4);
  uint32_t b2 = a.TakeUnits(1);
  uint32_t guard = a.TakeUnits(1);
  (void)guard;
  CloseGap(a);
  a.ReleaseBlock(b1, 4);
  a.ReleaseBlock(b2, 1);
  uint32_t unitsBase = a.unitsBase;
  // Nothing of 6 units even after merging: cut from the top of the text area.
  EXPECT_EQ(a.TakeUnits(5), unitsBase - 6 * kUnit);
  // The merged 5 free units went to class 3 (4 units) and class 0 (1 unit).
  EXPECT_EQ(a.TakeUnits(4), b1);
  EXPECT_EQ(a.TakeContextUnit(), b1 + 4 * kUnit);
}

TEST(PpmArenaTest, SlowPathCutsFromTheTextAreaUntilItMeetsTheText) {
  PpmArena a;
  a.StartArena(1);
  a.ResetArena();
  CloseGap(a);
  uint32_t base = a.unitsBase;
  EXPECT_EQ(a.TakeUnits(128), base - 128 * kUnit);
  EXPECT_EQ(a.unitsBase, base - 128 * kUnit);
  a.textPos = a.unitsBase - 12 * kUnit;  // room for less than 12 units plus one byte
  EXPECT_EQ(a.TakeUnits(12), 0u);
  EXPECT_NE(a.TakeUnits(10), 0u);
}

TEST(PpmArenaTest, GrowMovesAcrossClassesAndFreesTheOldBlock) {
  PpmArena a;
  a.StartArena(1);
  a.ResetArena();
  uint32_t p = a.TakeUnits(4);  // class 3
  for (uint32_t i = 0; i < 4 * kUnit; ++i) a.Base()[p + i] = static_cast<uint8_t>(i * 7);
  uint32_t q = a.GrowBlock(p, 4);  // needs 5 units: class 4
  ASSERT_NE(q, p);
  for (uint32_t i = 0; i < 4 * kUnit; ++i) EXPECT_EQ(a.Base()[q + i], static_cast<uint8_t>(i * 7));
  EXPECT_EQ(a.TakeUnits(4), p);  // the old block went back to class 3
  uint32_t r = a.TakeUnits(5);   // 5 and 6 units share class 4
  EXPECT_EQ(a.GrowBlock(r, 5), r);
}

TEST(PpmArenaTest, ShrinkUsesAFreeBlockOrCutsInPlace) {
  PpmArena a;
  a.StartArena(1);
  a.ResetArena();
  uint32_t big = a.TakeUnits(8);
  for (uint32_t i = 0; i < 8 * kUnit; ++i) a.Base()[big + i] = static_cast<uint8_t>(i);
  // No free block of 2 units: the block is cut and keeps its place.
  EXPECT_EQ(a.ShrinkBlock(big, 8, 2), big);
  EXPECT_EQ(a.TakeUnits(6), big + 2 * kUnit);
  // With a free 2-unit block the contents move there.
  uint32_t small = a.TakeUnits(2);
  uint32_t other = a.TakeUnits(8);
  for (uint32_t i = 0; i < 8 * kUnit; ++i) a.Base()[other + i] = static_cast<uint8_t>(100 + i);
  a.ReleaseBlock(small, 2);
  EXPECT_EQ(a.ShrinkBlock(other, 8, 2), small);
  for (uint32_t i = 0; i < 2 * kUnit; ++i) EXPECT_EQ(a.Base()[small + i], 100 + i);
  EXPECT_EQ(a.TakeUnits(8), other);
  // Same class: nothing moves.
  EXPECT_EQ(a.ShrinkBlock(other, 8, 7), other);
}

}  // namespace
}  // namespace zeq
