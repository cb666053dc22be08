/*
 * Works out how strongly each element affects a party hero. hero_elemental_resists lines up the
 * hero's own values with one row per equipment slot, then combines them element by element with
 * the formula the game's general data selects. NaN marks a value that does not count, and the
 * formulas skip it.
 */
#include "game/party/elements.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/helpers.h"
#include "game/game_state.h"
#include "gamedata/heroes.h"
#include "gamedata/heroservices.h"
#include "gamedata/items.h"
#include "gamedata/session.h"

namespace {

constexpr std::int32_t kElementFormulaWord = 88;
constexpr std::int32_t kElementCountWord = 89;
constexpr std::size_t kRows = 1 + kEquipmentSlots;

// One negative value makes the whole result negative, and two do not cancel: product_of_finite
// turns -0.5 and -2 into -1.
float sign_of(std::span<const float> values) {
  for (float v : values)
    if (is_finite_float(v) && v < 0) return -1.0f;
  return 1.0f;
}

}  // namespace

double ramp_between(double x, double low, double high) {
  if (high < low) {
    x = -x;
    low = -low;
    high = -high;
  }
  if (x <= low) return 0.0;
  if (x >= high) return 1.0;
  return (x - low) / (high - low);
}

double legacy_resist_boost(double x) {
  if (x <= 0.12) return 0.0;
  if (x <= 0.24) return (x - 0.12) / 0.12;
  if (x <= 1.0) return (1.0 - x) / 0.76;
  return x - 1.0;
}

float legacy_combine_resists(std::span<const float> values) {
  // The strongest resistance and boost are taken, not multiplied, so two values of 2.0 give 2.0,
  // not 4.0. With no finite value max_b stays -1 and the result is 0.
  double max_a = -1.0, max_b = -1.0, p = 1.0;
  for (float v : values) {
    if (!is_finite_float(v)) continue;
    const double m = std::fabs(double(v));
    max_a = std::max(max_a, ramp_between(m, 1.0, 0.24));
    max_b = std::max(max_b, legacy_resist_boost(m));
    p *= ramp_between(m, 0.0, 0.12);
  }
  return float(sign_of(values) * (1.0 - 0.88 * max_a) * (1.0 + max_b) * p);
}

float product_of_finite(std::span<const float> values) {
  double product = 1.0;
  for (float v : values)
    if (is_finite_float(v)) product *= std::fabs(double(v));
  return float(sign_of(values) * product);
}

// Can drop below 0 without a negative input: 0 and 0.5 give 1 - 1 - 0.5 = -0.5.
float sum_of_finite_differences(std::span<const float> values) {
  double sum = 1.0;
  for (float v : values)
    if (is_finite_float(v)) sum += double(v) - 1.0;
  return float(sum);
}

float combine_elemental_resists(std::span<const float> values, std::int32_t formula) {
  switch (formula) {
    case 0: return legacy_combine_resists(values);
    case 1: return product_of_finite(values);
    case 2: return sum_of_finite_differences(values);
    default: return 0.0f;
  }
}

void hero_elemental_resists(std::span<float> out, std::int32_t party_slot) {
  if (!party().holds(party_slot)) return;
  const HeroState& h = party()[party_slot];
  // Bounded by out as well; entries of out from n on are left untouched.
  const std::size_t n = std::min<std::size_t>(std::size_t(std::clamp(gen()[kElementCountWord], 0, kMaxElements)), out.size());
  std::array<std::vector<float>, kRows> rows;
  rows[0].assign(h.elements.begin(), h.elements.begin() + std::ptrdiff_t(n));
  for (std::size_t k = 0; k < std::size_t(kEquipmentSlots); ++k) {
    std::vector<float>& row = rows[k + 1];
    const std::int32_t item = h.equipment[k];
    if (item >= 0) load_item_elementals(item, row);
    // Whatever the item lumps hold, an element past them counts for nothing.
    row.resize(std::max(row.size(), n), std::numeric_limits<float>::quiet_NaN());
    // An empty slot must not count as 0, which would mean immunity, so its row becomes NaN.
    if (item < 0) std::fill(row.begin(), row.end(), std::numeric_limits<float>::quiet_NaN());
  }
  const std::int32_t formula = gen()[kElementFormulaWord];
  for (std::size_t e = 0; e < n; ++e) {
    std::array<float, kRows> values{};
    for (std::size_t r = 0; r < kRows; ++r) values[r] = rows[r][e];
    out[e] = combine_elemental_resists(values, formula);
  }
}
