/*
 * Pins down the arithmetic, comparison, movement and text forms of integer pairs and rectangles,
 * mostly at the edges of 32 bits. Results computed as reals are rounded half to even and become
 * INT_MIN when they do not fit, while pure integer operations wrap around. The tests share no
 * state; the only output captured is the message for a refused direction.
 */
#include "core/xypair.h"

#include <gtest/gtest.h>

#include <climits>

#include "kit/message_sink.h"

// GoogleTest finds this through argument-dependent lookup, which would not see it inside the
// unnamed namespace below.
void PrintTo(const XYPair& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

TEST(XYPairArithmetic, RealValuedResultsRoundHalfToEven) {
  struct Case {
    const char* what;
    XYPair got, want;
  };
  // Halves go to the even neighbour: 5 / 2 = 2.5 gives 2, 7 / 2 = 3.5 gives 4. Each component is
  // judged alone, so INT_MAX * 2 becomes INT_MIN beside a valid 4. The integer forms truncate
  // towards zero instead, -7 / 2 giving -3 with remainder -1.
  const Case cases[] = {
      {"(5,7)/(2,2)", XYPair{5, 7} / XYPair{2, 2}, {2, 4}},
      {"(5,7)/2.0", XYPair{5, 7} / 2.0, {2, 4}},
      {"(-5,5)/(2,2)", XYPair{-5, 5} / XYPair{2, 2}, {-2, 2}},
      {"(3,4)*0.5", XYPair{3, 4} * 0.5, {2, 2}},
      {"(3,4)*1.5", XYPair{3, 4} * 1.5, {4, 6}},
      {"(7,-7)/(2,2)", XYPair{7, -7} / XYPair{2, 2}, {4, -4}},
      {"zero divisor", XYPair{5, 0} / XYPair{0, 0}, {INT_MIN, INT_MIN}},
      {"zero real divisor", XYPair{5, -5} / 0.0, {INT_MIN, INT_MIN}},
      {"beyond 32 bits", XYPair{INT_MAX, 2} * 2.0, {INT_MIN, 4}},
      {"just inside", XYPair{INT_MIN, INT_MAX} * 1.0, {INT_MIN, INT_MAX}},
      {"rounds out of range", XYPair{1, 1} * 2147483647.5, {INT_MIN, INT_MIN}},
      {"intdiv by pair", xypair_intdiv(XYPair{5, -7}, XYPair{2, 2}), {2, -3}},
      {"intdiv by int", xypair_intdiv(XYPair{5, -7}, 2), {2, -3}},
      {"mod", XYPair{5, -7} % 2, {1, -1}},
      {"mod by pair", XYPair{-7, 7} % XYPair{2, 3}, {-1, 1}},
      {"intdiv that overflows wraps", xypair_intdiv(XYPair{INT_MIN, 6}, -1), {INT_MIN, -6}},
      {"intdiv by zero", xypair_intdiv(XYPair{3, 6}, XYPair{0, 3}), {INT_MIN, 2}},
      {"mod by -1", XYPair{INT_MIN, 5} % -1, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(XYPairArithmetic, IntegerOperationsWrapAt32Bits) {
  EXPECT_EQ((XYPair{1, 2} + XYPair{10, 20}), (XYPair{11, 22}));
  EXPECT_EQ((XYPair{INT_MAX, INT_MIN} + 1), (XYPair{INT_MIN, INT_MIN + 1}));
  EXPECT_EQ((XYPair{INT_MIN, 0} - XYPair{1, 0}), (XYPair{INT_MAX, 0}));
  EXPECT_EQ((XYPair{3, 3} - 5), (XYPair{-2, -2}));
  EXPECT_EQ((-XYPair{INT_MIN, 4}), (XYPair{INT_MIN, -4}));
  // 65536 * 65536 is 2 to the 32nd, whose low 32 bits are 0.
  EXPECT_EQ((XYPair{65536, 3} * XYPair{65536, 4}), (XYPair{0, 12}));
  EXPECT_EQ((XYPair{0x40000000, -3} * 4), (XYPair{0, -12}));
  EXPECT_EQ(xypair_abs(XYPair{-3, INT_MIN}), (XYPair{3, INT_MIN}));
  XYPair p{1, 1};
  p += XYPair{2, 3};
  EXPECT_EQ(p, (XYPair{3, 4}));
  EXPECT_EQ(xypair_from_int(-9), (XYPair{-9, -9}));
}

TEST(XYPairComparison, ComponentWiseAndNoTotalOrder) {
  XYPair a{1, 5}, b{2, 3};
  // x is smaller in a but y is larger, so all four comparisons fail. Code must not take !(a < b)
  // to mean a >= b.
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(a > b);
  EXPECT_FALSE(a <= b);
  EXPECT_FALSE(a >= b);
  EXPECT_TRUE((XYPair{1, 2} < XYPair{2, 3}));
  EXPECT_TRUE((XYPair{2, 3} <= XYPair{2, 3}));
  EXPECT_FALSE((XYPair{0, 0} != 0));
  EXPECT_FALSE((XYPair{0, 1} == 0));
  EXPECT_TRUE((XYPair{1, 2} >= 1));
  // Against a plain number both components have to pass, and x = 1 is not above 1.
  EXPECT_FALSE((XYPair{1, 2} > 1));
  EXPECT_TRUE((XYPair{1, 2} < 3));
  EXPECT_TRUE((XYPair{1, 2} != XYPair{1, 3}));
}

TEST(XYWHRectOps, MoveScaleCompareContain) {
  XYWHRect r{10, 10, 5, 5};
  EXPECT_TRUE(((r + XYPair{1, -1}) == XYWHRect{11, 9, 5, 5}));
  EXPECT_TRUE(((r - XYPair{1, -1}) == XYWHRect{9, 11, 5, 5}));
  EXPECT_TRUE(((r * 2) == XYWHRect{20, 20, 10, 10}));
  EXPECT_TRUE((r != XYWHRect{10, 10, 5, 6}));

  struct Case {
    XYWHRect r;
    XYPair p;
    bool inside;
  };
  // The right and bottom edges are outside: 10 with width 5 covers 10 to 14. The last two rows
  // guard against overflow: INT_MIN minus (INT_MAX - 1) wraps to 2, which would look like a point
  // inside a width of 10.
  const Case cases[] = {
      {r, {10, 10}, true},          {r, {14, 14}, true},          {r, {15, 10}, false},
      {r, {10, 15}, false},         {r, {9, 12}, false},          {{0, 0, 0, 5}, {0, 0}, false},
      {{0, 0, -3, 5}, {-1, 1}, false}, {{INT_MAX - 1, 0, 10, 1}, {INT_MAX, 0}, true},
      {{INT_MAX - 1, 0, 10, 1}, {INT_MIN, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rect_contains_point(c.r, c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(XYPairMove, DirectionsAndRefusal) {
  XYPair p{0, 0};
  // Directions 0 to 3 are up, right, down and left, with y growing downwards. The moves add up on
  // the same p, so each expectation includes the earlier ones: -2 plus 5 gives 3.
  xypair_move(p, 0, 2);
  EXPECT_EQ(p, (XYPair{0, -2}));
  xypair_move(p, 1, 3);
  EXPECT_EQ(p, (XYPair{3, -2}));
  xypair_move(p, 2, 5);
  EXPECT_EQ(p, (XYPair{3, 3}));
  xypair_move(p, 3, 1);
  EXPECT_EQ(p, (XYPair{2, 3}));
  testkit::MessageSinkScope sink;
  xypair_move(p, 4, 1);
  EXPECT_EQ(p, (XYPair{2, 3}));
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{{ErrorLevel::BugScreen, "xypair_move: invalid direction 4"}}));
}

TEST(XYPairText, Forms) {
  EXPECT_EQ(xypair_str(XYPair{-1, 0}), "-1,0");
  EXPECT_EQ(xypair_str(XYPair{5, -3}), "5,-3");
  EXPECT_EQ(xypair_size_str(XYPair{320, 200}), "320*200");
}

}  // namespace
