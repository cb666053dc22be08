// A rectangle moved through the walls of a 10 x 8 map: the walls met on
// each side and between two spanned tiles, the zone that frees a tile's
// own walls, the map's edge and wrapping, the corner met head-on, the
// slide of each friction, and sizes and moves at the ends of the range.
#include "game/map/wall_collision.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/party/move_test_util.h"
#include "game/party/walls.h"
#include "gamedata/zonemaps.h"

namespace {

constexpr std::int32_t kN = 1, kE = 2, kS = 4, kW = 8;
constexpr std::int32_t kBitUp = 1, kBitRight = 2, kBitDown = 4, kBitLeft = 8;
constexpr std::int32_t kMax = 2147483647, kMin = -2147483647 - 1;

struct Wall {
  std::int32_t x, y, bits;
};

struct WallCase {
  const char* name;
  std::vector<Wall> walls;
  bool wraps;
  std::int32_t x, y, w, h, dx, dy, friction;
  std::int64_t end_x, end_y;
  std::int32_t bits;
};

class WallWalk : public testing::TestWithParam<WallCase> {
 protected:
  movetest::MapScope map;
};

TEST_P(WallWalk, EndsWhereTheWallsLetIt) {
  const WallCase& c = GetParam();
  movetest::MapScope::set_map(10, 8, c.wraps);
  for (const Wall& wall : c.walls) {
    if (wall.bits < 0)
      SetZoneTile(zone_map(), kZoneIgnoreOwnWalls, wall.x, wall.y);
    else
      movetest::MapScope::set_pass(wall.x, wall.y, wall.bits);
  }
  const WallMove got = move_rect_with_walls(c.x, c.y, c.w, c.h, c.dx, c.dy, c.friction);
  EXPECT_EQ(got.x, c.end_x);
  EXPECT_EQ(got.y, c.end_y);
  EXPECT_EQ(got.bits, c.bits);
}

// A wall entry of bits -1 puts the tile in zone 10000 instead.
const WallCase kCases[] = {
    {"open_map", {}, false, 20, 20, 20, 20, 30, 0, 100, 50, 20, 0},
    {"open_map_shallow_diagonal", {}, false, 20, 20, 20, 20, 50, 10, 100, 70, 30, 0},
    {"entered_tiles_facing_wall", {{3, 1, kW}}, false, 20, 20, 20, 20, 100, 0, 100, 40, 20, kBitRight},
    {"left_tiles_own_wall", {{2, 1, kE}}, false, 20, 20, 20, 20, 100, 0, 100, 40, 20, kBitRight},
    {"edge_on_the_wall_is_stopped_at_once", {{1, 1, kE}}, false, 20, 20, 20, 20, 5, 0, 100, 20, 20, kBitRight},
    {"move_ending_on_the_line_is_free", {{2, 1, kE}}, false, 20, 20, 20, 20, 20, 0, 100, 40, 20, 0},
    {"zone_frees_the_entered_tiles_wall", {{3, 1, kW}, {3, 1, -1}}, false, 20, 20, 20, 20, 100, 0, 100, 120, 20, 0},
    {"zone_keeps_the_left_tiles_wall", {{2, 1, kE}, {3, 1, -1}}, false, 20, 20, 20, 20, 100, 0, 100, 40, 20,
     kBitRight},
    {"moving_left", {{1, 1, kE}}, false, 60, 20, 20, 20, -100, 0, 100, 40, 20, kBitLeft},
    {"moving_down", {{1, 3, kN}}, false, 20, 20, 20, 20, 0, 100, 100, 20, 40, kBitDown},
    {"moving_up", {{1, 0, kS}}, false, 20, 60, 20, 20, 0, -100, 100, 20, 20, kBitUp},
    {"second_spanned_row", {{3, 2, kW}}, false, 20, 20, 20, 30, 100, 0, 100, 40, 20, kBitRight},
    {"wall_between_two_spanned_rows", {{3, 1, kS}}, false, 20, 20, 20, 40, 100, 0, 100, 40, 20, kBitRight},
    {"wall_below_the_last_row_is_passed", {{3, 1, kS}}, false, 20, 20, 20, 20, 100, 0, 100, 120, 20, 0},
    {"wall_between_two_spanned_columns", {{1, 3, kE}}, false, 20, 20, 40, 20, 0, 100, 100, 20, 40, kBitDown},
    {"map_edge", {}, false, 20, 20, 20, 20, 500, 0, 100, 180, 20, kBitRight},
    {"off_the_map_is_walled", {}, false, -100, 20, 20, 20, 10, 0, 100, -100, 20, kBitRight},
    {"zero_size_walks_as_a_pixel", {{3, 1, kW}}, false, 20, 20, 0, 0, 100, 0, 100, 59, 20, kBitRight},
    // A diagonal through (40, 40): the row below is walled at column 2.
    {"diagonal_friction_100_stops", {{2, 3, kN}}, false, 20, 20, 20, 20, 60, 60, 100, 40, 40, kBitDown},
    {"diagonal_friction_0_slides_fully", {{2, 3, kN}}, false, 20, 20, 20, 20, 60, 60, 0, 80, 40, 0},
    {"diagonal_friction_50_slides_half", {{2, 3, kN}}, false, 20, 20, 20, 20, 60, 60, 50, 60, 40, 0},
    {"friction_clamped_below_0", {{2, 3, kN}}, false, 20, 20, 20, 20, 60, 60, -5, 80, 40, 0},
    {"friction_clamped_above_100", {{2, 3, kN}}, false, 20, 20, 20, 20, 60, 60, 500, 40, 40, kBitDown},
    {"slide_stopped_again", {{2, 3, kN}, {4, 2, kW}}, false, 20, 20, 20, 20, 60, 60, 0, 60, 40, kBitRight},
    // The corner ahead of (20, 20) moving down-right, walled to its north:
    // bits 24 + 1 and 24 + 2.
    {"corner_met_head_on", {{2, 2, kN}}, false, 20, 20, 20, 20, 40, 40, 100, 20, 20, (1 << 25) | (1 << 26)},
    {"corner_walled_to_the_west", {{2, 2, kW}}, false, 20, 20, 20, 20, 40, 40, 100, 20, 20, (1 << 25) | (1 << 26)},
    {"corner_up_left", {{0, 0, kS}}, false, 20, 20, 20, 20, -20, -20, 100, 20, 20, (1 << 24) | (1 << 27)},
    // The tie cancels x: the slide goes on down.
    {"corner_slide_cancels_x_on_a_tie", {{2, 2, kN}}, false, 20, 20, 20, 20, 40, 40, 0, 20, 60, 0},
    {"corner_slide_cancels_the_smaller", {{2, 2, kN}}, false, 20, 20, 20, 20, 40, 30, 0, 60, 20, 0},
    // Off the grid no corner is met: the nearer vertical line comes first, at
    // y = 20 + 19 rounded, and the wall between the two rows it spans there
    // stops it.
    {"off_grid_diagonal_rounds_the_other_coordinate", {{3, 2, kN}}, false, 21, 20, 20, 20, 40, 40, 100, 40, 39,
     kBitRight},
    {"wraps_across_the_seam", {}, true, 180, 20, 20, 20, 40, 0, 100, 220, 20, 0},
    {"wall_beyond_the_seam", {{0, 1, kW}}, true, 180, 20, 20, 20, 40, 0, 100, 180, 20, kBitRight},
    // A long shallow walk: y rounds to 1 only past half of it (100020 of
    // 200000), and from then on it spans rows 0 and 1, whose wall between
    // them at column 3 stops it on entering that column next.
    {"long_walk_meets_a_wall_late", {{3, 0, kS}}, true, 0, 0, 20, 20, 200000, 1, 100, 100040, 1, kBitRight},
    // Sizes and moves at the ends of the range end at once.
    {"huge_width_down_meets_the_edge", {}, false, 0, 20, kMax, 20, 0, 100, 100, 0, 20, kBitDown},
    {"huge_height_right_meets_the_edge", {}, false, 20, 0, 20, kMax, 100, 0, 100, 20, 0, kBitRight},
    {"huge_height_on_a_wrapping_map", {{5, 3, kS}}, true, 20, 0, 20, kMax, 100, 0, 100, 80, 0, kBitRight},
    {"huge_height_wrapping_and_open", {}, true, 20, 0, 20, kMax, 100, 0, 100, 120, 0, 0},
    {"huge_move_meets_the_edge", {}, false, 20, 20, 20, 20, kMax, 0, 100, 180, 20, kBitRight},
    {"huge_moves_wrapping_and_open", {}, true, kMax, kMin, 20, 20, kMax, 0, 0, 2LL * kMax, kMin, 0},
    {"lowest_move_wrapping", {}, true, kMin, 20, kMax, 20, kMin, 0, 0, 2LL * kMin, 20, 0},
    // Nothing on an open wrapping map can stop a diagonal, however long.
    {"huge_diagonal_wrapping_and_open", {}, true, 0, 0, 20, 20, kMax, kMax - 7, 100, kMax, kMax - 7, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, WallWalk, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WallCase>& p) { return std::string(p.param.name); });

}  // namespace
