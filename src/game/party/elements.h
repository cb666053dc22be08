// Elemental damage: a party hero's multiplier per element from its own
// values and its equipment's, and the game's formulas for combining them
// (1.0 normal damage, 0 immune, above 1 weak, negative heals).
#pragma once

#include <cstdint>
#include <span>

// One multiplier for each of general word 89's elements (at most 64) into
// out, which holds at least that many; combined by general word 88's
// formula from the hero's own value and its five equipment slots (an empty
// slot counts for no element).
void hero_elemental_resists(std::span<float> out, std::int32_t party_slot);
// Formula 0 legacy_combine_resists, 1 product_of_finite, 2
// sum_of_finite_differences, another 0. Values that are not finite count
// for nothing in all of them.
float combine_elemental_resists(std::span<const float> values, std::int32_t formula);
float legacy_combine_resists(std::span<const float> values);
// sign x the product of the magnitudes; sign -1 when any value is
// negative; 1 when none counts.
float product_of_finite(std::span<const float> values);
// 1 + the sum of (value - 1).
float sum_of_finite_differences(std::span<const float> values);
// 0 at or below low, 1 at or above high, linear between; with high below
// low all three are negated first.
double ramp_between(double x, double low, double high);
double legacy_resist_boost(double x);
