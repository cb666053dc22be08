#include "graphics/draw/relpos.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

struct Case {
  std::int32_t v, extent, size, want;
};

TEST(RelativePos, Examples) {
  const Case cases[] = {
      {RELPOS_UNIT * 4, 320, 100, 110},       // centred
      {RELPOS_UNIT * 6 + 3, 320, 50, 323},    // left edge at the right edge plus 3
      {RELPOS_UNIT * 15 + 3, 320, 50, 270},   // the same, kept inside
      {RELPOS_UNIT * 15 + 3, 320, 400, 0},    // too big: the near edge wins
      {RELPOS_UNIT * 24 + 3, 320, 400, -80},  // keep 2: the far edge wins
      {RELPOS_UNIT * 4, 9, 5, 2},             // halves round toward zero
      {RELPOS_UNIT * 4, -9, -5, -2},
      {RELPOS_UNIT * 8 - 7, 200, 10, 183},    // bottom edge on the bottom, 7 up
      {RELPOS_UNIT * 2 - 50000, 100, 10, -50010},
      {RELPOS_UNIT * 9 - 20, 100, 10, 0},     // keep 1 with nothing else
      {RELPOS_UNIT * 18 + 95, 100, 10, 90},   // keep 2
      {RELPOS_UNIT * 26 + 50000, 100, 10, 90},
  };
  for (const Case& c : cases)
    EXPECT_EQ(relative_pos(c.v, c.extent, c.size), c.want) << c.v << " in " << c.extent << " size " << c.size;
}

TEST(RelativePos, PlainCoordinatesComeBackUnchanged) {
  for (std::int32_t v = -50000; v <= 50000; v += 7) ASSERT_EQ(relative_pos(v, 320, 100), v);
  for (std::int32_t v : {50000, -50000, 50001, -50001, RELPOS_UNIT * 27, RELPOS_UNIT * 27 + 5, RELPOS_UNIT * 3 + 50001,
                         RELPOS_UNIT * -1, INT32_MAX, INT32_MIN, 999999}) {
    EXPECT_EQ(relative_pos(v, 320, 100), v) << v;
    RelPosParts d = decode_relative_pos(v);
    EXPECT_EQ(d.offset, v);
    EXPECT_EQ(d.align | d.anchor | d.keep, 0);
  }
}

TEST(RelativePos, DecodesTheFourParts) {
  RelPosParts d = decode_relative_pos(RELPOS_UNIT * (9 * 2 + 3 * 1 + 2) - 12);
  EXPECT_EQ(d.offset, -12);
  EXPECT_EQ(d.align, 1);
  EXPECT_EQ(d.anchor, 2);
  EXPECT_EQ(d.keep, 2);
  XYPair p = relative_pos_xy({RELPOS_UNIT * 4, RELPOS_UNIT * 8}, {320, 200}, {100, 20});
  EXPECT_EQ(p.x, 110);
  EXPECT_EQ(p.y, 180);
}

}  // namespace
