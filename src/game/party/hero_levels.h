// The small rules of a hero's level that the party, the battles and the
// spell screens share: the level-MP points of a level and the experience
// curve.
#pragma once

#include <array>
#include <cstdint>

// All eight counters 0, then n + 1 points handed out in a rising
// staircase: counter 0; 0, 1; 0, 1, 2; ... up to 0..7, then again from 0.
// Nothing for n below 0.
void distribute_level_mp(std::array<std::int32_t, 8>& counters, std::int32_t n);
// The experience from level - 1 to level: 30 at level 1 or below, then
// v = v x (1 + mult) + 5 per level, rounded halves to even and capped at
// 1,000,000.
std::int32_t exp_curve_value(std::int32_t level, double mult);
// 0 at level 0, else exp_curve_value.
std::int32_t exp_for_level(std::int32_t level, double mult);
// The experience from level 0 to level: exp_curve_value summed over
// 1..level (0 for level 0 or below), in one pass that stops walking the
// curve once it repeats, so any level answers at once.
std::int64_t total_exp_for_level(std::int32_t level, double mult);
