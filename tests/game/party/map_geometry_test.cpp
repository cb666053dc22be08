// The map geometry helpers on a cropped and a wrapping 20 by 15 map: one
// table per helper, with the wrap seam, negative positions and the crop's
// edges.
#include "game/party/map_geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "game/party/move_test_util.h"

namespace {

using movetest::MapScope;

// GoogleTest builds a new fixture, and so a new MapScope, for each test. KeepOnMap starts without
// calling set_map, so it relies on the scope beginning with a cropped map 15 tiles high.
struct Geometry : ::testing::Test {
  MapScope map;
};

TEST_F(Geometry, AxisDirection) {
  struct Row {
    XYPair v;
    // Directions run 0 up, 1 right, 2 down, 3 left, with y growing downward. The third argument, 7
    // here, comes back when the chosen component is zero or the axis is neither 0 nor 1.
    std::int32_t axis, want;
  } rows[] = {{{-3, 9}, 0, 3}, {{4, 0}, 0, 1}, {{0, 5}, 0, 7}, {{9, -1}, 1, 0}, {{0, 2}, 1, 2}, {{5, 0}, 1, 7}, {{5, 5}, 2, 7}};
  for (const Row& r : rows) EXPECT_EQ(axis_direction(r.v, r.axis, 7), r.want) << r.v.x << "," << r.v.y << " axis " << r.axis;
}

TEST_F(Geometry, DirectionTowardTakesTheLargerAxisAndTheShortWayRoundAWrappingMap) {
  struct Row {
    bool wraps;
    XYPair from, to;
    // 9 is the fallback passed in, returned for equal positions and for a diagonal tie such as 5,5
    // to 7,7. The raw differences pick the axis and wrapping only reverses the direction: 0,0 to
    // 19,1 gives 3, although the short way round is one tile on both axes.
    std::int32_t want;
  } rows[] = {
      {false, {5, 5}, {5, 5}, 9},  {false, {5, 5}, {7, 7}, 9},  {false, {5, 5}, {5, 1}, 0},  {false, {5, 5}, {6, 9}, 2},
      {false, {5, 5}, {1, 6}, 3},  {false, {5, 5}, {9, 4}, 1},  {false, {0, 0}, {19, 1}, 1}, {true, {0, 0}, {19, 1}, 3},
      // Exactly half the width (10) is not above it: no reversal.
      {true, {0, 0}, {10, 1}, 1},  {true, {0, 0}, {11, 1}, 3}, {true, {3, 1}, {3, 14}, 0}, {true, {3, 14}, {3, 7}, 0},
      {true, {3, 14}, {3, 6}, 2},
  };
  for (const Row& r : rows) {
    map.set_map(20, 15, r.wraps);
    EXPECT_EQ(direction_toward(r.from, r.to, 9), r.want)
        << r.from.x << "," << r.from.y << " -> " << r.to.x << "," << r.to.y << " wraps " << r.wraps;
  }
}

TEST_F(Geometry, DistancesStraightAndTheShortWayRound) {
  EXPECT_EQ(tile_distance({1, 2}, {-3, 7}), 9);
  // The true difference is 2^32 - 1, so the result must saturate instead of overflowing.
  EXPECT_EQ(tile_distance({INT_MIN, 0}, {INT_MAX, 0}), INT_MAX);
  struct Row {
    bool wraps;
    XYPair a, b;
    std::int32_t sum, square;
  } rows[] = {
      {false, {0, 0}, {19, 14}, 33, 19 * 19 + 14 * 14},
      {true, {0, 0}, {19, 14}, 2, 2},
      // Differences of exactly half (10 across, 7 of 15 down) are kept.
      {true, {0, 0}, {10, 7}, 17, 149},
      {true, {0, 0}, {11, 8}, 16, 9 * 9 + 7 * 7},
  };
  for (const Row& r : rows) {
    map.set_map(20, 15, r.wraps);
    // No squared distance is negative, so -1 left here would show that the output argument was not
    // written.
    std::int32_t square = -1;
    EXPECT_EQ(wrapped_distance(r.a, r.b, square), r.sum) << r.b.x << "," << r.b.y << " wraps " << r.wraps;
    EXPECT_EQ(square, r.square);
  }
}

TEST_F(Geometry, RotateDirectionKeepsTheTwoLowBits) {
  EXPECT_EQ(rotate_direction(0, 1), 1);
  EXPECT_EQ(rotate_direction(3, 1), 0);
  EXPECT_EQ(rotate_direction(1, -1, 3), 2);
  EXPECT_EQ(rotate_direction(2, 3, 2), 0);
  EXPECT_EQ(rotate_direction(0, -1), 3);
  // Only the low bits matter: INT_MAX & 3 is 3, so the result is 12 & 3 = 0, though the full
  // product does not fit 32 bits.
  EXPECT_EQ(rotate_direction(INT_MAX, INT_MAX, INT_MAX), (3 + 3 * 3) & 3);
}

TEST_F(Geometry, StepsWrapOnAWrappingMapInTheirUnit) {
  struct Row {
    bool wraps;
    XYPair start;
    // n is in position units, not tiles; unit only scales the map's size. With unit 20 the map is
    // 400 wide, so 380 + 20 wraps to 0. A direction outside 0 to 3, such as 5, moves nothing.
    std::int32_t dir, n, unit;
    XYPair want;
  } rows[] = {
      {false, {0, 0}, 0, 1, 1, {0, -1}},     {false, {0, 0}, 3, 2, 1, {-2, 0}},   {false, {4, 4}, 1, 20, 20, {24, 4}},
      {false, {4, 4}, 2, 3, 1, {4, 7}},      {false, {4, 4}, 5, 3, 1, {4, 4}},    {true, {0, 0}, 0, 1, 1, {0, 14}},
      {true, {0, 0}, 3, 1, 1, {19, 0}},      {true, {19, 14}, 1, 1, 1, {0, 14}}, {true, {380, 0}, 1, 20, 20, {0, 0}},
      {true, {0, 0}, 0, 20, 20, {0, 280}},
  };
  for (const Row& r : rows) {
    map.set_map(20, 15, r.wraps);
    XYPair p = r.start;
    step_in_direction(p, r.dir, r.n, r.unit);
    EXPECT_EQ(p, r.want) << "dir " << r.dir << " wraps " << r.wraps;
    // The overload taking separate coordinates must agree with the XYPair one.
    std::int32_t x = r.start.x, y = r.start.y;
    step_in_direction(x, y, r.dir, r.n, r.unit);
    EXPECT_EQ((XYPair{x, y}), r.want);
  }
}

TEST_F(Geometry, WrapIsANonNegativeModuloAndFitClampsACroppedMap) {
  struct Row {
    bool wraps;
    XYPair start;
    std::int32_t unit;
    // wrapped is the same modulo even on a cropped map, while fitted depends on the map's kind.
    // Clamping stops at the last tile's origin: (15 - 1) * 20 = 280, not 299.
    XYPair wrapped, fitted;
  } rows[] = {
      {false, {-1, -1}, 1, {19, 14}, {0, 0}},      {false, {20, 15}, 1, {0, 0}, {19, 14}},
      {false, {-21, 31}, 1, {19, 1}, {0, 14}},     {false, {-5, 405}, 20, {395, 105}, {0, 280}},
      {false, {INT_MIN, INT_MAX}, 20, {INT_MIN % 400 + 400, INT_MAX % 300}, {0, 280}},
      {true, {-1, -16}, 1, {19, 14}, {19, 14}},    {true, {405, 300}, 20, {5, 0}, {5, 0}},
  };
  for (const Row& r : rows) {
    map.set_map(20, 15, r.wraps);
    std::int32_t x = r.start.x, y = r.start.y;
    wrap_map_position(x, y, r.unit);
    EXPECT_EQ((XYPair{x, y}), r.wrapped) << r.start.x << "," << r.start.y;
    // Both helpers change their arguments in place, so the start is restored before the second
    // call.
    x = r.start.x, y = r.start.y;
    fit_to_map(x, y, r.unit);
    EXPECT_EQ((XYPair{x, y}), r.fitted) << r.start.x << "," << r.start.y << " wraps " << r.wraps;
  }
}

TEST_F(Geometry, KeepOnMapClampsACroppedMapAndClearsTheClampedAxis) {
  TrailPoint p{-4, 290, 3, 1};
  HeroMotion m;
  m.xgo = 16;
  m.ygo = -16;
  EXPECT_TRUE(keep_on_map(p, m));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 280);
  EXPECT_EQ(m.xgo, 0);
  EXPECT_EQ(m.ygo, 0);

  // Only x is out of range now, so ygo has to survive.
  p = {-4, 100, 0, 0};
  m.xgo = 16;
  m.ygo = 12;
  EXPECT_TRUE(keep_on_map(p, m));
  EXPECT_EQ(m.xgo, 0);
  EXPECT_EQ(m.ygo, 12);

  p = {100, 100, 0, 0};
  EXPECT_FALSE(keep_on_map(p, m));
  EXPECT_EQ(m.ygo, 12);

  // Wrapping moves the point, -4 to 396 and 300 to 0, yet returns false and leaves the motion
  // alone, so a step across the seam continues.
  map.set_map(20, 15, true);
  p = {-4, 300, 0, 0};
  m.xgo = 16;
  EXPECT_FALSE(keep_on_map(p, m));
  EXPECT_EQ(p.x, 396);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(m.xgo, 16);
}

}  // namespace
