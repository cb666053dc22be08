#include "core/random.h"

#include <bit>
#include <cmath>
#include <random>

namespace {

std::mt19937_64 g_generator;
RandomUnitSource g_source = nullptr;

}  // namespace

void seed_random(double seed) {
  // The bit pattern keeps every double distinct, fractions and all.
  g_generator.seed(std::bit_cast<uint64_t>(seed));
}

void reset_random() {
  g_generator = std::mt19937_64{};
  g_source = nullptr;
}

void set_random_unit_source(RandomUnitSource source) { g_source = source; }

double random_unit() {
  if (g_source) return g_source();
  // The top 53 bits fill a double's mantissa exactly; the distribution
  // classes of the standard library differ between implementations.
  return static_cast<double>(g_generator() >> 11) * 0x1.0p-53;
}

int32_t random_int_below(int32_t n) { return static_cast<int32_t>(std::floor(random_unit() * n)); }

int32_t random_around(int32_t value, int32_t percent) {
  double spread = std::nearbyint(static_cast<double>(value) / 100.0 * percent);
  double r = random_unit();
  double result = std::nearbyint(value - spread + std::floor(2.0 * r * spread));
  if (result >= 2147483647.0) return INT32_MAX;
  if (result <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(result);
}
