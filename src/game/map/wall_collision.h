// A rectangle moved through the current map's walls: it walks from grid
// line to grid line and stops where a wall meets its leading edges, or, with
// a friction below 100, slides on along the wall with what is left of the
// move. The wall-collision commands and the slices' move with walls share it.
#pragma once

#include <cstdint>

// Bits a walk records: 1 << d for a wall met moving in direction d (0 up,
// 1 right, 2 down, 3 left); for a tile corner met head-on instead, 1 <<
// (24 + d) for each of the two directions of the motion.
constexpr std::int32_t kCornerBitBase = 24;

struct WallMove {
  // Where the rectangle ends, wider than 32 bits: a start near one end of
  // the range moved toward it may pass it.
  std::int64_t x = 0, y = 0;
  // The bits the last walk recorded, 0 when nothing stopped it.
  std::int32_t bits = 0;
};

// The rectangle at (x, y) of w × h pixels (each 0 or more; 0 is walked as
// 1) moved by (dx, dy), the friction clamped to 0..100.
WallMove move_rect_with_walls(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t dx,
                              std::int32_t dy, std::int32_t friction);
