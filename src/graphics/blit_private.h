// Pieces shared by the blitting and frame-drawing files.
#pragma once

#include <algorithm>
#include <cstdint>

struct Frame;

// The 8-bit pixels of an image Frame or of a Frame's 8-bit Surface.
struct Picture8 {
  std::uint8_t* pixels;
  std::uint8_t* mask;  // null: the pixels are their own mask
  std::int32_t pitch, w, h;
};

// False for a 32-bit Frame or one without pixels.
bool picture8_of(Frame* f, Picture8& out);
bool is_32bit_frame(const Frame* f);
// opacity * 256 truncated, kept to the 0..256 that the blend formulas are
// made for.
inline int alpha_weight(double opacity) {
  double a = opacity * 256;
  if (!(a > 0)) return 0;
  return a >= 256 ? 256 : int(a);
}

// One channel of source s over destination d at weight a (0..256): mode 1
// adds, mode 2 multiplies, anything else mixes.
inline int blend_channel(int s, int d, int a, int mode) {
  switch (mode) {
    case 1:
      return std::min(255, d + ((s * a) >> 8));
    case 2:
      return std::min(255, (d * (256 - a) + ((s * d * a) >> 8)) >> 8);
    default:
      return (d * (256 - a) + s * a) >> 8;
  }
}
