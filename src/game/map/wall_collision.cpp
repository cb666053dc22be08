#include "game/map/wall_collision.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/numeric.h"
#include "game/map/map_data.h"
#include "game/party/map_geometry.h"
#include "game/party/walls.h"

namespace {

constexpr std::int64_t kTile = 20;
// Directions: 0 up, 1 right, 2 down, 3 left.
constexpr std::int32_t kUp = 0, kRight = 1, kDown = 2, kLeft = 3;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

// Tile numbers come from pixel positions below 2^33 in size: they fit.
bool wall(std::int64_t tx, std::int64_t ty, std::int32_t dir) {
  return check_wall_edges(saturate_int32(tx), saturate_int32(ty), dir, false, true, false);
}

bool wrapping() {
  const XYPair size = map_size();
  return map_wraps() && size.x > 0 && size.y > 0;
}

// Whether any tile has a wall on one of its sides: on a wrapping map
// without one nothing can stop a walk, however long.
bool any_wall_on_map() {
  const std::vector<std::uint8_t>& tiles = pass_map().data;
  return std::any_of(tiles.begin(), tiles.end(), [](std::uint8_t bits) { return (bits & 15) != 0; });
}

// Crossing into the tiles of column (vertical) or row `entered` moving in
// d, over the tiles lo..hi of the other axis that the rectangle spans: each
// tile's wall facing the rectangle, and the step along the span between
// two spanned tiles. Only the tiles of the map are walked one by one;
// off a map that does not wrap every tile is walled alike, so one stands
// for those before and one for those after.
bool crossing_blocked(bool vertical, std::int64_t entered, std::int64_t lo, std::int64_t hi, std::int32_t d) {
  const XYPair size = map_size();
  const std::int64_t span = vertical ? size.y : size.x;
  const std::int32_t along = vertical ? kDown : kRight;
  auto blocked = [&](std::int64_t s, bool inner) {
    const std::int64_t tx = vertical ? entered : s, ty = vertical ? s : entered;
    return wall(tx, ty, d ^ 2) || (inner && wall(tx, ty, along));
  };
  if (wrapping()) {
    if (hi - lo + 1 > span) {
      for (std::int64_t s = 0; s < span; ++s)
        if (blocked(s, true)) return true;
      return false;
    }
    for (std::int64_t s = lo; s <= hi; ++s)
      if (blocked(floor_mod(s, span), s < hi)) return true;
    return false;
  }
  if (lo < 0 && blocked(lo, lo < hi)) return true;
  if (hi >= span && blocked(hi, false)) return true;
  for (std::int64_t s = std::max<std::int64_t>(lo, 0); s <= std::min(hi, span - 1); ++s)
    if (blocked(s, s < hi)) return true;
  return false;
}

// A long walk on a wrapping map meets the same crossings again and again:
// each one's answer depends only on the line's column or row and the first
// spanned tile, both taken round the map, and on how many tiles are
// spanned, one of two counts. Once a walk has crossed many lines, the
// answers are kept (maps up to kMemoTiles tiles).
constexpr std::int64_t kMemoAfter = 4096;
constexpr std::int64_t kMemoTiles = std::int64_t{1} << 20;

class CrossingMemo {
 public:
  CrossingMemo(std::int64_t w, std::int64_t h) : w_(w), h_(h) {}
  bool blocked(bool vertical, std::int64_t entered, std::int64_t lo, std::int64_t hi, std::int32_t d,
               std::int64_t size) {
    if (!on_) return crossing_blocked(vertical, entered, lo, hi, d);
    const std::int64_t across = vertical ? w_ : h_, along = vertical ? h_ : w_;
    const std::int64_t extra = (hi - lo + 1) - (size + kTile - 1) / kTile;
    const std::size_t i = std::size_t((((vertical ? 1 : 0) * across + floor_mod(entered, across)) * along +
                                       floor_mod(lo, along)) * 2 + (extra > 0 ? 1 : 0));
    if (!seen_[i]) seen_[i] = crossing_blocked(vertical, entered, lo, hi, d) ? 2 : 1;
    return seen_[i] == 2;
  }
  void count(std::int64_t crossed) {
    if (on_ || crossed < kMemoAfter || !wrapping() || w_ * h_ > kMemoTiles) return;
    seen_.assign(std::size_t(w_ * h_ * 4), 0);
    on_ = true;
  }

 private:
  std::int64_t w_, h_;
  bool on_ = false;
  std::vector<std::uint8_t> seen_;
};

// The tiles a rectangle at pos of size spans along one axis.
std::int64_t first_tile(std::int64_t pos) { return floor_div(pos, kTile); }
std::int64_t last_tile(std::int64_t pos, std::int64_t size) { return floor_div(pos + size - 1, kTile); }

// One axis of a walk: the distance from the leading edge to the next grid
// line, and the line itself.
struct Axis {
  std::int64_t pos, size, move;
  std::int64_t dist = 0;

  std::int64_t reach() const { return std::llabs(move); }
  bool moving() const { return move != 0; }
  // The first line the leading edge reaches, at distance 0 when it lies
  // on one.
  void start() {
    if (move > 0) dist = floor_div(pos + size + kTile - 1, kTile) * kTile - (pos + size);
    if (move < 0) dist = pos - floor_div(pos, kTile) * kTile;
  }
  bool line_within() const { return moving() && dist < reach(); }
  // The rectangle's position when its leading edge is on the line.
  std::int64_t at_line() const { return move > 0 ? pos + dist : pos - dist; }
  // The tile beyond the line.
  std::int64_t entered() const {
    return move > 0 ? (pos + size + dist) / kTile : floor_div(pos - dist, kTile) - 1;
  }
  // The position after the fraction num / den of the move, rounded.
  std::int64_t after(std::int64_t num, std::int64_t den) const {
    return std::int64_t(std::nearbyint(double(pos) + double(num) / double(den) * double(move)));
  }
};

WallMove walk(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::int64_t dx, std::int64_t dy) {
  Axis ax{x, w, dx}, ay{y, h, dy};
  ax.start();
  ay.start();
  const std::int32_t dir_x = dx > 0 ? kRight : kLeft, dir_y = dy > 0 ? kDown : kUp;
  const bool diagonal = ax.moving() && ay.moving();
  // Moving along one axis of a wrapping map the tests repeat once every
  // column (or row) has been entered: nothing stops it after one lap.
  const XYPair size = map_size();
  const std::int64_t lap = wrapping() && !diagonal ? (ax.moving() ? size.x : size.y) : -1;
  CrossingMemo memo(size.x, size.y);
  for (std::int64_t crossed = 0;; ++crossed) {
    memo.count(crossed);
    const bool v_in = ax.line_within(), h_in = ay.line_within();
    if ((!v_in && !h_in) || crossed == lap) return WallMove{x + dx, y + dy, 0};
    if (crossed == kMemoAfter && wrapping() && !any_wall_on_map()) return WallMove{x + dx, y + dy, 0};
    // Nearer line first, by exact fractions (both below 2^32); a tie goes
    // to the horizontal line.
    const bool take_h = h_in && (!v_in || ay.dist * ax.reach() <= ax.dist * ay.reach());
    std::int64_t px, py;
    bool test_v, test_h;
    if (take_h) {
      py = ay.at_line();
      px = ax.after(ay.dist, ay.reach());
      test_h = true;
      test_v = v_in && px == ax.at_line();
    } else {
      px = ax.at_line();
      py = ay.after(ax.dist, ax.reach());
      test_v = true;
      test_h = h_in && py == ay.at_line();
    }
    std::int32_t bits = 0;
    if (test_v && memo.blocked(true, ax.entered(), first_tile(py), last_tile(py, h), dir_x, h)) bits |= 1 << dir_x;
    if (test_h && memo.blocked(false, ay.entered(), first_tile(px), last_tile(px, w), dir_y, w)) bits |= 1 << dir_y;
    if (bits) return WallMove{px, py, bits};
    if (test_v && test_h && diagonal) {
      const std::int64_t cx = ax.entered(), cy = ay.entered();
      if (wall(cx, cy, dir_y ^ 2) || wall(cx, cy, dir_x ^ 2))
        return WallMove{px, py, (1 << (kCornerBitBase + dir_x)) | (1 << (kCornerBitBase + dir_y))};
    }
    if (test_v) ax.dist += kTile;
    if (test_h) ay.dist += kTile;
  }
}

}  // namespace

WallMove move_rect_with_walls(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t dx,
                              std::int32_t dy, std::int32_t friction) {
  friction = std::clamp(friction, 0, 100);
  const std::int64_t width = std::max(w, 1), height = std::max(h, 1);
  std::int64_t px = x, py = y, mx = dx, my = dy;
  // Each repeat cancels an axis that was still moving: at most two walks.
  for (;;) {
    const WallMove last = walk(px, py, width, height, mx, my);
    if (!last.bits || friction >= 100) return last;
    std::int64_t rest_x = mx - (last.x - px), rest_y = my - (last.y - py);
    if (last.bits & 0xF) {
      if (last.bits & ((1 << kRight) | (1 << kLeft))) rest_x = 0;
      if (last.bits & ((1 << kUp) | (1 << kDown))) rest_y = 0;
    } else if (std::llabs(rest_x) <= std::llabs(rest_y)) {
      rest_x = 0;
    } else {
      rest_y = 0;
    }
    mx = rest_x * (100 - friction) / 100;
    my = rest_y * (100 - friction) / 100;
    px = last.x;
    py = last.y;
    if (mx == 0 && my == 0) return last;
  }
}
