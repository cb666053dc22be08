// How one picture is drawn onto another: integer scale, mask writing and
// blending. Passed by every drawing routine and by the Surface copy.
#pragma once

#include <cstdint>

struct DrawOptions {
  std::int32_t scale = 1;  // only 8-bit to 8-bit drawing supports other values
  bool write_mask = false;
  bool with_blending = false;
  std::int32_t blend_mode = 0;  // 0 normal, 1 additive, 2 multiplicative
  float opacity = 1.0f;
};

// Scale s, opacity 1.0, everything else 0.
constexpr DrawOptions draw_options_for_scale(std::int32_t s) {
  DrawOptions o;
  o.scale = s;
  return o;
}

// The library's record for callers without options of their own.
inline constexpr DrawOptions def_drawoptions = draw_options_for_scale(1);
