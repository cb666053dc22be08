/*
 * Takes a percentage off an attack's cost.
 */
#include "game/battle_math/focus_cost.h"

#include <algorithm>
#include <cmath>

#include "gamedata/general.h"

std::int32_t focuscost(std::int32_t cost, std::int32_t focus) {
  if (read_general_bitset(52) || focus <= 0) return cost;
  // Cost 30, focus 25: 30 / 4 is 7.5, floored to 7, leaving 23.
  const double result = cost - std::floor(cost / (100.0 / focus));
  return static_cast<std::int32_t>(std::clamp(result, double(INT32_MIN), double(INT32_MAX)));
}
