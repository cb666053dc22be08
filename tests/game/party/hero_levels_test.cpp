#include "game/party/hero_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "kit/limited_run.h"

namespace {

using Counters = std::array<std::int32_t, 8>;

// The staircase handed out one point at a time, as it is described.
Counters staircase_by_hand(std::int32_t n) {
  Counters c{};
  std::int32_t left = n + 1, top = 0, i = 0;
  while (left-- > 0) {
    c[std::size_t(i)]++;
    if (i == top) {
      i = 0;
      top = (top + 1) % 8;
    } else {
      i++;
    }
  }
  return c;
}

// The curve stepped level - 1 times without any shortcut.
double curve_by_hand(std::int32_t level, double mult) {
  double v = 30;
  for (std::int32_t i = 1; i < level; i++) v = std::min(std::nearbyint(v * (1 + mult) + 5), 1000000.0);
  return v;
}

}  // namespace

TEST(HeroLevels, LevelMpIsAStaircaseOfLevelPlusOnePoints) {
  Counters c{9, 9, 9, 9, 9, 9, 9, 9};
  distribute_level_mp(c, 0);
  EXPECT_EQ(c, (Counters{1, 0, 0, 0, 0, 0, 0, 0}));
  distribute_level_mp(c, 5);
  EXPECT_EQ(c, (Counters{3, 2, 1, 0, 0, 0, 0, 0}));
  // 36 points are one whole climb; the 37th starts again at counter 0.
  distribute_level_mp(c, 35);
  EXPECT_EQ(c, (Counters{8, 7, 6, 5, 4, 3, 2, 1}));
  distribute_level_mp(c, 36);
  EXPECT_EQ(c, (Counters{9, 7, 6, 5, 4, 3, 2, 1}));
  // A negative level hands out nothing, and the old counters are gone.
  distribute_level_mp(c, -1);
  EXPECT_EQ(c, Counters{});
  for (std::int32_t n = 0; n <= 400; n++) {
    distribute_level_mp(c, n);
    ASSERT_EQ(c, staircase_by_hand(n)) << n;
  }
}

TEST(HeroLevels, LevelMpOfTheHighestLevelHandsOutEveryPointAtOnce) {
  const testkit::LimitedRun run = testkit::run_limited_checks(
      [] {
        // n + 1 does not fit the level's 32 bits here; 2^31 points one at
        // a time would not answer at once.
        Counters c{};
        const std::int32_t n = std::numeric_limits<std::int32_t>::max();
        distribute_level_mp(c, n);
        std::int64_t sum = 0;
        for (std::int32_t v : c) sum += v;
        EXPECT_EQ(sum, std::int64_t(n) + 1);
        // 59652323 whole climbs of 36, then 20 points: 0; 0, 1; ... 0..4; 0..4.
        EXPECT_EQ(c, (Counters{59652323 * 8 + 6, 59652323 * 7 + 5, 59652323 * 6 + 4, 59652323 * 5 + 3,
                               59652323 * 4 + 2, 59652323 * 3, 59652323 * 2, 59652323}));
      },
      testkit::kHostileAddressSpace, 5);
  EXPECT_TRUE(run.passed()) << run.how;
}

TEST(HeroLevels, TheExperienceCurve) {
  EXPECT_EQ(exp_curve_value(1, 0.2), 30);
  EXPECT_EQ(exp_curve_value(0, 0.2), 30);
  EXPECT_EQ(exp_curve_value(-4, 0.2), 30);
  EXPECT_EQ(exp_curve_value(2, 0.2), 41);
  EXPECT_EQ(exp_curve_value(3, 0.2), 54);  // 49.2 + 5 = 54.2
  EXPECT_EQ(exp_curve_value(200, 0.2), 1000000);
  EXPECT_EQ(exp_for_level(0, 0.2), 0);
  EXPECT_EQ(exp_for_level(1, 0.2), 30);
  EXPECT_EQ(exp_for_level(3, 0.2), 54);
  // Halves round to even: 30 x 1.05 + 5 = 36.5 gives 36, 30 x 1.15 + 5 = 39.5
  // gives 40.
  EXPECT_EQ(exp_curve_value(2, 0.05), 36);
  EXPECT_EQ(exp_curve_value(2, 0.15), 40);
}

TEST(HeroLevels, TheCurveAgreesWithEveryStepTaken) {
  // Multipliers that settle, grow to the cap, or swing (at or below -1),
  // over levels on both sides of where each settles.
  const std::vector<double> mults = {0.2, 0.0, 1.5, -0.5, -0.99, -1.0, -2.0, -1e-9, 1e-9, 0.000005};
  for (double m : mults) {
    for (std::int32_t level = 1; level <= 3000; level++) {
      const double want = curve_by_hand(level, m);
      ASSERT_EQ(exp_curve_value(level, m), std::int32_t(want)) << "mult " << m << " level " << level;
    }
  }
}

TEST(HeroLevels, AHugeLevelTakesOnlyTheStepsThatChangeSomething) {
  const std::int32_t top = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(exp_curve_value(top, 0.2), 1000000);
  // Swinging 30, -25, 30, ...: odd levels land on 30, even ones on -25.
  EXPECT_EQ(exp_curve_value(top, -2.0), 30);
  EXPECT_EQ(exp_curve_value(top - 1, -2.0), -25);
  // 5 a level: capped long before the last level.
  EXPECT_EQ(exp_curve_value(top, 0.0), 1000000);
}

TEST(HeroLevels, AMultiplierNoNumberHoldsGivesAnInteger) {
  // From a hostile hero definition: no float-to-int overflow.
  EXPECT_EQ(exp_curve_value(5, std::numeric_limits<double>::quiet_NaN()), 1000000);
  EXPECT_EQ(exp_curve_value(2, -1e300), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(exp_curve_value(3, -1e300), 1000000);
  EXPECT_EQ(exp_curve_value(4, std::numeric_limits<double>::infinity()), 1000000);
}

TEST(HeroLevels, TheExperienceOfALevelSumsTheCurveFromLevelOne) {
  EXPECT_EQ(total_exp_for_level(0, 0.2), 0);
  EXPECT_EQ(total_exp_for_level(-7, 0.2), 0);
  EXPECT_EQ(total_exp_for_level(1, 0.2), 30);
  EXPECT_EQ(total_exp_for_level(5, 0.2), 284);  // 30 + 41 + 54 + 70 + 89
  const std::vector<double> mults = {0.2, 0.0, 1.5, -0.5, -1.0, -2.0, -3.0, -1e300,
                                     std::numeric_limits<double>::quiet_NaN()};
  for (double m : mults) {
    std::int64_t sum = 0;
    for (std::int32_t level = 1; level <= 400; level++) {
      sum += exp_curve_value(level, m);
      ASSERT_EQ(total_exp_for_level(level, m), sum) << "mult " << m << " level " << level;
    }
  }
}

TEST(HeroLevels, TheExperienceOfTheHighestLevelAnswersAtOnce) {
  const std::int32_t top = std::numeric_limits<std::int32_t>::max();
  const testkit::LimitedRun run = testkit::run_limited_checks(
      [top] {
        // From level 400 on the curve has long reached its cap.
        EXPECT_EQ(total_exp_for_level(top, 0.2), total_exp_for_level(400, 0.2) + (std::int64_t(top) - 400) * 1000000);
        // 30, -25, 30, ...: 2^30 levels of 30 and one fewer of -25.
        EXPECT_EQ(total_exp_for_level(top, -2.0), (std::int64_t(1) << 30) * 30 - ((std::int64_t(1) << 30) - 1) * 25);
      },
      testkit::kHostileAddressSpace, 5);
  EXPECT_TRUE(run.passed()) << run.how;
}
