#include <gtest/gtest.h>

#include <cstdint>

#include "decode/range_decoder.h"

namespace zeq {
namespace {

// The coder's state set directly: offset = value - bottom.
RangeDecoder Coder(uint32_t bottom, uint32_t value, uint32_t span) {
  RangeDecoder c;
  c.bottom = bottom;
  c.value = value;
  c.span = span;
  return c;
}

// Counts worked out by hand: floor(offset / floor(span / total)), and whether
// it lies below each limit.
struct CountCase {
  uint32_t bottom, value, span, total;
  uint32_t scaledSpan;
  uint32_t limit;
  bool below;
};

TEST(RangeDecoderTest, CountBelowAgreesWithTheDividedCount) {
  const CountCase cases[] = {
      // 1000 / 10 = 100; offset 99 is count 0, offset 100 count 1.
      {0, 99, 1000, 10, 100, 1, true},
      {0, 99, 1000, 10, 100, 0, false},
      {0, 100, 1000, 10, 100, 1, false},
      {0, 100, 1000, 10, 100, 2, true},
      // 1005 / 10 = 100 too: the remainder of the span is not counted.
      {0, 999, 1005, 10, 100, 10, true},
      {0, 1000, 1005, 10, 100, 10, false},
      // The offset wraps: 5 - 0xFFFFFFF0 = 21, count 2 with span 10.
      {0xFFFFFFF0u, 5, 70, 7, 10, 3, true},
      {0xFFFFFFF0u, 5, 70, 7, 10, 2, false},
      // 0xFFFFFFFF / 2 = 0x7FFFFFFF; offset 0xFFFFFFF0 is count 1 (two
      // spans make 0xFFFFFFFE). A limit above the total (a damaged model)
      // must not wrap the product: 3 * 0x7FFFFFFF exceeds 32 bits.
      {0, 0xFFFFFFF0u, 0xFFFFFFFFu, 2, 0x7FFFFFFFu, 3, true},
      {0, 0xFFFFFFF0u, 0xFFFFFFFFu, 2, 0x7FFFFFFFu, 2, true},
      {0, 0xFFFFFFF0u, 0xFFFFFFFFu, 2, 0x7FFFFFFFu, 1, false},
  };
  for (const CountCase& t : cases) {
    RangeDecoder c = Coder(t.bottom, t.value, t.span);
    ASSERT_TRUE(c.ScaleSpan(t.total));
    EXPECT_EQ(c.total, t.total);
    EXPECT_EQ(c.span, t.scaledSpan);
    EXPECT_EQ(c.CountBelow(t.limit), t.below) << t.value << " " << t.limit;
  }
}

TEST(RangeDecoderTest, ScaleSpanRefusesZeroTotalsAndSpans) {
  RangeDecoder zeroTotal = Coder(0, 0, 1000);
  EXPECT_FALSE(zeroTotal.ScaleSpan(0));
  // A total above the span leaves no span to count with.
  RangeDecoder tooLarge = Coder(0, 0, 1000);
  EXPECT_FALSE(tooLarge.ScaleSpan(1001));
  RangeDecoder equal = Coder(0, 0, 1000);
  EXPECT_TRUE(equal.ScaleSpan(1000));
  EXPECT_EQ(equal.span, 1u);
}

}  // namespace
}  // namespace zeq
