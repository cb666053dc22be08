/*
 * Does the pair arithmetic that goes through real numbers, with each component rounded by
 * round_component, and also steps points and formats pairs as text.
 */
#include "core/xypair.h"

#include <cmath>

#include "core/messages.h"

namespace {

// Half to even, as every rounding of the program; no finite 32-bit result
// gives the most negative integer.
std::int32_t round_component(double v) {
  double r = std::nearbyint(v);
  // Written as a negated range test so that not-a-number, as from 0 / 0, lands here too; casting
  // such a value would be undefined.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
  return static_cast<std::int32_t>(r);
}

}  // namespace

XYPair operator*(XYPair p, double d) { return {round_component(p.x * d), round_component(p.y * d)}; }

XYPair operator/(XYPair p, XYPair q) {
  // The cast makes this a real division: 7 / 2 is 3.5 and rounds to 4.
  return {round_component(static_cast<double>(p.x) / q.x), round_component(static_cast<double>(p.y) / q.y)};
}

XYPair operator/(XYPair p, double d) { return {round_component(p.x / d), round_component(p.y / d)}; }

void xypair_move(XYPair& p, std::int32_t direction, std::int32_t distance) {
  switch (direction) {
    case 0: p.y = xypair_detail::sub(p.y, distance); break;
    case 1: p.x = xypair_detail::add(p.x, distance); break;
    case 2: p.y = xypair_detail::add(p.y, distance); break;
    case 3: p.x = xypair_detail::sub(p.x, distance); break;
    default:
      // p stays as it was.
      debug_at_errlvl(ErrorLevel::BugScreen, "xypair_move: invalid direction " + std::to_string(direction));
  }
}

std::string xypair_str(XYPair p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

std::string xypair_size_str(XYPair p) { return std::to_string(p.x) + "*" + std::to_string(p.y); }
