// The process's one random generator. Everything that draws a random number
// goes through it, so that a recorded run re-seeded with its seed draws the
// same numbers on replay.
#pragma once

#include <cstdint>

// Re-seeds the generator; the same seed always gives the same sequence.
void seed_random(double seed);
// Back to the library's default seed, as before anything seeded it; also
// drops a test source.
void reset_random();
// Test seam: while set, random_unit (and so every draw below) takes its
// numbers from source instead of the generator. nullptr: the generator.
using RandomUnitSource = double (*)();
void set_random_unit_source(RandomUnitSource source);
// Uniform in [0, 1).
double random_unit();
// floor(random_unit() * n): for n >= 1 a number from 0 to n - 1.
int32_t random_int_below(int32_t n);
// A number near value: with s = value / 100 * percent rounded (halves to
// even), from value - s to value + s - 1.
int32_t random_around(int32_t value, int32_t percent);
