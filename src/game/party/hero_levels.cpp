#include "game/party/hero_levels.h"

#include <cmath>
#include <limits>

namespace {

constexpr std::int32_t kStaircaseRounds = 8;
// One climb of the staircase, 0; 0, 1; ... 0..7, hands out 36 points,
// counter i getting 8 - i of them.
constexpr std::int64_t kPointsPerClimb = kStaircaseRounds * (kStaircaseRounds + 1) / 2;

constexpr double kExpCap = 1000000.0;

double next_exp_step(double v, double mult) {
  v = std::nearbyint(v * (1.0 + mult) + 5.0);
  // A multiplier that is not a number caps too, rather than leaving a
  // value no integer holds.
  if (!(v < kExpCap)) v = kExpCap;
  return v;
}

std::int64_t as_level_value(double v) {
  return v < double(std::numeric_limits<std::int32_t>::min()) ? std::numeric_limits<std::int32_t>::min()
                                                                : std::int64_t(v);
}

}  // namespace

void distribute_level_mp(std::array<std::int32_t, 8>& counters, std::int32_t n) {
  counters.fill(0);
  if (n < 0) return;
  // Whole climbs at once, so a huge level costs no more than a small one.
  const std::int64_t points = std::int64_t(n) + 1;
  const std::int64_t climbs = points / kPointsPerClimb;
  for (std::int32_t i = 0; i < kStaircaseRounds; i++) counters[std::size_t(i)] = std::int32_t(climbs * (8 - i));
  std::int64_t left = points % kPointsPerClimb;
  for (std::int32_t step = 0; left > 0; step++) {
    for (std::int32_t i = 0; i <= step && left > 0; i++, left--) counters[std::size_t(i)]++;
  }
}

std::int32_t exp_curve_value(std::int32_t level, double mult) {
  double v = 30.0;
  if (level <= 1) return 30;
  // The curve settles on one value or swings between two (a multiplier at
  // or below -1); then the rest of the steps are known without taking them.
  double before = v, before_that = std::numeric_limits<double>::quiet_NaN();
  for (std::int64_t left = std::int64_t(level) - 1; left > 0; left--) {
    before_that = before;
    before = v;
    v = next_exp_step(v, mult);
    if (v == before) break;
    if (v == before_that) {
      if ((left - 1) % 2 != 0) v = before;
      break;
    }
  }
  if (v < double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(v);
}

std::int32_t exp_for_level(std::int32_t level, double mult) { return level == 0 ? 0 : exp_curve_value(level, mult); }

std::int64_t total_exp_for_level(std::int32_t level, double mult) {
  if (level <= 0) return 0;
  // Level n's value is v; the curve repeats with period 1 or 2 from the
  // first level whose value equals the one two levels before it.
  std::int64_t sum = 30;
  double v = 30.0, before = std::numeric_limits<double>::quiet_NaN();
  for (std::int64_t n = 2; n <= level; ++n) {
    const double next = next_exp_step(v, mult);
    if (next == before) {
      // Levels n, n + 1, ... take next, v, next, v, ...
      const std::int64_t left = level - n + 1;
      return sum + (left + 1) / 2 * as_level_value(next) + left / 2 * as_level_value(v);
    }
    before = v;
    v = next;
    sum += as_level_value(v);
  }
  return sum;
}
