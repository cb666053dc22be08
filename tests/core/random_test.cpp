/*
 * Checks that the random numbers repeat for a given seed and stay in their ranges. Each test seeds
 * the shared generator itself, so its draws do not depend on the tests before it.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(Random, TheSameSeedGivesTheSameSequence) {
  auto draw = [](double seed) {
    seed_random(seed);
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) out.push_back(random_unit());
    return out;
  };
  EXPECT_EQ(draw(1.7e18), draw(1.7e18));
  // Near 1.7e18 neighbouring doubles lie 256 apart, so these are the two closest different seeds
  // there.
  EXPECT_NE(draw(1.7e18), draw(1.7e18 + 256));
  EXPECT_NE(draw(0.25), draw(0.5));
}

TEST(Random, UnitAndBelowStayInTheirRanges) {
  seed_random(42);
  for (int i = 0; i < 10000; ++i) {
    double u = random_unit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    ASSERT_EQ(random_int_below(1), 0);
    int32_t n = random_int_below(10);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 9);
  }
}

TEST(RandomAround, CoversValueMinusSpreadToValuePlusSpreadMinusOne) {
  struct Case {
    int32_t value, percent, lowest, highest;
  };
  // The upper end is left out: 10 percent of 100 is a spread of 10, giving 90 to 109. Halves round
  // to the even number.
  const Case cases[] = {
      {100, 10, 90, 109},
      {100, 0, 100, 100},
      {5, 10, 5, 5},    // spread 0.5 rounds to 0
      {10, 25, 8, 11},  // spread 2.5 rounds to 2
      {15, 10, 13, 16}, // spread 1.5 rounds to 2
  };
  seed_random(7);
  for (const Case& c : cases) {
    int32_t seen_low = INT32_MAX, seen_high = INT32_MIN;
    // Enough draws to meet both ends of at most 20 values.
    for (int i = 0; i < 20000; ++i) {
      int32_t r = random_around(c.value, c.percent);
      seen_low = std::min(seen_low, r);
      seen_high = std::max(seen_high, r);
    }
    EXPECT_EQ(seen_low, c.lowest) << c.value << " " << c.percent;
    EXPECT_EQ(seen_high, c.highest) << c.value << " " << c.percent;
  }
}

TEST(RandomAround, SaturatesToThe32BitRange) {
  seed_random(3);
  bool hit_max = false, hit_min = false;
  for (int i = 0; i < 2000; ++i) {
    // With a spread as large as the value, about half the draws would pass the limit and must be
    // clamped, not wrapped.
    hit_max |= random_around(INT32_MAX, 100) == INT32_MAX;
    hit_min |= random_around(INT32_MIN, 100) == INT32_MIN;
  }
  EXPECT_TRUE(hit_max);
  EXPECT_TRUE(hit_min);
}

}  // namespace
