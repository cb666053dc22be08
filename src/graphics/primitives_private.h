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
