// Real-to-integer conversions of the graphics library. Rounding to nearest
// sends halves to the even neighbour; a NaN gives 0 and values beyond the
// 32-bit range give its ends, so no conversion is ever undefined.
#pragma once

#include <cmath>
#include <cstdint>

inline std::int32_t clamp_to_int(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}
inline std::int32_t round_to_int(double v) { return clamp_to_int(std::nearbyint(v)); }
inline std::int32_t floor_to_int(double v) { return clamp_to_int(std::floor(v)); }
inline std::int32_t ceil_to_int(double v) { return clamp_to_int(std::ceil(v)); }
// A colour channel computed in reals: rounded, kept inside 0..255.
inline std::int32_t rounded_channel(double v) {
  std::int32_t n = round_to_int(v);
  return n < 0 ? 0 : n > 255 ? 255 : n;
}
