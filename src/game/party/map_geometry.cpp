/*
 * Moves positions and compares them on the current map, whose size and wrapping are read anew
 * through map_size and map_wraps on each use. Positions come in tiles or pixels, and unit scales
 * the map size to match. Differences and sums are formed in int64, then wrapped, clamped or
 * saturated back to int32, so extreme positions don't overflow. step_in_direction and the two
 * functions that keep a position on the map share wrap_map_position.
 */
#include "game/party/map_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "game/map/map_data.h"

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

std::int32_t saturate(std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, -kInt32Max - 1, kInt32Max)); }

// Non-negative remainder; a period of 0 or less leaves v alone. Done in
// int64 since a script may put a position anywhere.
std::int32_t wrap_into(std::int32_t v, std::int64_t period) {
  if (period <= 0) return v;
  std::int64_t r = std::int64_t(v) % period;
  // The % operator keeps the sign of v: -5 with a period of 320 gives -5, which becomes 315 here.
  if (r < 0) r += period;
  return std::int32_t(r);
}

std::int32_t clamp_onto(std::int32_t v, std::int64_t size, std::int32_t unit) {
  // The last valid position is the start of the last tile: 16 tiles of 20 pixels give 15 * 20 =
  // 300. The max with 0 keeps the bounds in order for a size of 0.
  std::int64_t top = std::max<std::int64_t>((size - 1) * unit, 0);
  return std::int32_t(std::clamp<std::int64_t>(v, 0, top));
}

}  // namespace

bool map_wraps() { return gmap_word(5) == 1; }

std::int32_t axis_direction(XYPair v, std::int32_t axis, std::int32_t dflt) {
  if (axis == 0) {
    if (v.x < 0) return 3;
    if (v.x > 0) return 1;
  } else if (axis == 1) {
    if (v.y < 0) return 0;
    if (v.y > 0) return 2;
  }
  return dflt;
}

// On a wrapping map 30 tiles wide, going from x 2 to x 28 gives dx 26, so direction 1; 26 is more
// than 15, which turns it into 3. A difference of exactly half the map keeps the direct way.
std::int32_t direction_toward(XYPair from, XYPair to, std::int32_t dflt) {
  std::int64_t dx = std::int64_t(to.x) - from.x, dy = std::int64_t(to.y) - from.y;
  // The axis is chosen from the plain differences, before wrapping is considered.
  if (std::llabs(dx) == std::llabs(dy)) return dflt;
  std::int32_t dir;
  std::int64_t diff, size;
  if (std::llabs(dy) > std::llabs(dx)) {
    dir = dy < 0 ? 0 : 2;
    diff = std::llabs(dy);
    size = map_size().y;
  } else {
    dir = dx < 0 ? 3 : 1;
    diff = std::llabs(dx);
    size = map_size().x;
  }
  // The other way round the map is shorter.
  if (map_wraps() && diff > size / 2) dir = (dir + 2) & 3;
  return dir;
}

std::int32_t tile_distance(XYPair a, XYPair b) {
  return saturate(std::llabs(std::int64_t(a.x) - b.x) + std::llabs(std::int64_t(a.y) - b.y));
}

std::int32_t wrapped_distance(XYPair a, XYPair b, std::int32_t& square) {
  std::int64_t dx = std::llabs(std::int64_t(a.x) - b.x), dy = std::llabs(std::int64_t(a.y) - b.y);
  if (map_wraps()) {
    const XYPair size = map_size();
    // On a map 30 wide, x 2 and x 28 are 26 apart directly and 30 - 26 = 4 across the edge. The
    // absolute value covers positions off the map, where dx can exceed the width.
    if (dx > size.x / 2) dx = std::llabs(size.x - dx);
    if (dy > size.y / 2) dy = std::llabs(size.y - dy);
  }
  // Each difference fits 33 bits, so a square fits 66: clamp before squaring.
  dx = std::min<std::int64_t>(dx, kInt32Max);
  dy = std::min<std::int64_t>(dy, kInt32Max);
  // Both squares are capped before they are added. Differences of 3 and 4 give a square of 25 and
  // a returned distance of 7.
  square = saturate(std::min<std::int64_t>(dx * dx, kInt32Max) + std::min<std::int64_t>(dy * dy, kInt32Max));
  return saturate(dx + dy);
}

// Negative turns work too: d 0 with turn -1 gives 3, as the two low bits count modulo 4.
std::int32_t rotate_direction(std::int32_t d, std::int32_t turn, std::int32_t times) {
  // Unsigned: the two low bits come out the same and nothing overflows.
  return std::int32_t((std::uint32_t(d) + std::uint32_t(turn) * std::uint32_t(times)) & 3u);
}

// y grows downward, so direction 0 subtracts; a negative n moves the opposite way.
void step_in_direction(std::int32_t& x, std::int32_t& y, std::int32_t dir, std::int32_t n, std::int32_t unit) {
  switch (dir) {
    case 0: y = saturate(std::int64_t(y) - n); break;
    case 1: x = saturate(std::int64_t(x) + n); break;
    case 2: y = saturate(std::int64_t(y) + n); break;
    case 3: x = saturate(std::int64_t(x) - n); break;
    default: break;
  }
  // This also runs for a dir that moved nothing, so a position off the map is still brought back
  // onto it.
  if (map_wraps()) wrap_map_position(x, y, unit);
}

void step_in_direction(XYPair& pos, std::int32_t dir, std::int32_t n, std::int32_t unit) {
  step_in_direction(pos.x, pos.y, dir, n, unit);
}

void wrap_map_position(std::int32_t& x, std::int32_t& y, std::int32_t unit) {
  const XYPair size = map_size();
  x = wrap_into(x, std::int64_t(size.x) * unit);
  y = wrap_into(y, std::int64_t(size.y) * unit);
}

void fit_to_map(std::int32_t& x, std::int32_t& y, std::int32_t unit) {
  if (map_wraps()) {
    wrap_map_position(x, y, unit);
    return;
  }
  const XYPair size = map_size();
  x = clamp_onto(x, size.x, unit);
  y = clamp_onto(y, size.y, unit);
}

// Works in pixels, 20 to a tile. On a wrapping map the motion is left alone and the answer is
// false even if the position changed.
bool keep_on_map(TrailPoint& pos, HeroMotion& motion) {
  if (map_wraps()) {
    wrap_map_position(pos.x, pos.y, 20);
    return false;
  }
  const XYPair size = map_size();
  bool moved = false;
  std::int32_t x = clamp_onto(pos.x, size.x, 20), y = clamp_onto(pos.y, size.y, 20);
  if (x != pos.x) {
    pos.x = x;
    // Only the axis that hit the edge stops; motion along the other one goes on.
    motion.xgo = 0;
    moved = true;
  }
  if (y != pos.y) {
    pos.y = y;
    motion.ygo = 0;
    moved = true;
  }
  return moved;
}
