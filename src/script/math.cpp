// The math functions of math nodes. All values are signed 32-bit; the
// wrapping ones are computed in unsigned arithmetic, and the quotient that
// does not fit (INT_MIN / -1) is defined: INT_MIN, remainder 0.
#include <climits>
#include <cmath>
#include <string>

#include "core/random.h"
#include "script/interp_private.h"

namespace {

using std::int32_t;
using std::uint32_t;

inline int32_t wrap(uint32_t v) { return static_cast<int32_t>(v); }

// A floating-point result rounded halves to even; INT_MIN when it does not
// fit in 32 bits.
int32_t round_to_i32(double v) {
  const double r = std::nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT_MIN;
  return static_cast<int32_t>(r);
}

}  // namespace

using namespace interp;

// floor(a + r * (b - a + 1)) with only the draw's share of the range in
// floating point: a sum near 2^31 in doubles rounds a draw close to 1 up to
// one past b.
int32_t interp::random_in(int32_t a, int32_t b) {
  const std::int64_t n = static_cast<std::int64_t>(b) - a + 1;
  const double r = random_unit();
  if (n >= 1) {
    const auto k = static_cast<std::int64_t>(r * static_cast<double>(n));
    return static_cast<int32_t>(a + (k < n ? k : n - 1));
  }
  // a > b: floor(a - r * |n|) is a - ceil(r * |n|), from b + 1 to a.
  const auto k = static_cast<std::int64_t>(std::ceil(r * static_cast<double>(-n)));
  return static_cast<int32_t>(a - (k < -n ? k : -n));
}

void script_math(int32_t id) {
  const int32_t a = g.args[0];
  const int32_t b = g.args[1];
  int32_t& r = g.return_value;
  switch (id) {
    case 0:
      r = random_in(a, b);
      break;
    case 1:
      if (a == 0 && b < 0) {
        report("Tried to take negative power of zero, 0^" + std::to_string(b), 5);
        return;
      }
      r = round_to_i32(std::pow(static_cast<double>(a), static_cast<double>(b)));
      break;
    case 2:
      if (b == 0) {
        report("division by zero: " + std::to_string(a) + ",mod,0", 5);
        return;
      }
      r = pure_math(id, a, b);
      break;
    case 3:
      if (b == 0) {
        report("division by zero: " + std::to_string(a) + "/0", 5);
        return;
      }
      r = pure_math(id, a, b);
      break;
    case 16:
      write_script_var(a, b);
      r = b;
      break;
    case 17:
    case 18: {
      const uint32_t old = static_cast<uint32_t>(read_script_var(a));
      const int32_t v = wrap(id == 17 ? old + static_cast<uint32_t>(b) : old - static_cast<uint32_t>(b));
      write_script_var(a, v);
      r = v;
      break;
    }
    case 25:
      if (a < 0) {
        report("Tried to take squareroot of " + std::to_string(a), 5);
        return;
      }
      r = round_to_i32(std::sqrt(static_cast<double>(a)));
      break;
    default:
      if (id < 0 || id > 25) {
        report("unsupported math function id " + std::to_string(id), 7);
        return;
      }
      r = pure_math(id, a, b);
      break;
  }
}
