// Pieces shared by the drawing primitives' files.
#pragma once

#include <cstdint>

struct Frame;

// A rectangle resolved and cut to the clip rectangle, with the amounts cut
// off its left and top.
struct PreparedRect {
  std::int32_t x, y, w, h;
  std::int32_t cut_left, cut_top;
};

// Makes f the clip Frame; resolves the sizes, then the positions (aligned);
// flips negative sizes; cuts to the clip rectangle. False when nothing is
// left to draw.
bool prepare_rect(Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, PreparedRect& out);

// A negative width or height made positive, the position moved so that the
// same columns or rows are covered. For 64-bit values too, where the caller
// widens to keep the sums in range.
template <typename T>
inline void flip_negative_size(T& x, T& y, T& w, T& h) {
  if (w < 0) {
    x += w + 1;
    w = -w;
  }
  if (h < 0) {
    y += h + 1;
    h = -h;
  }
}
