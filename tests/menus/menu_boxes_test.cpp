/*
 * Draws boxes on a small test page and probes single pixels to fix their position, size and
 * colours. The probes sit on a corner and just outside it, so an offset of one pixel shows up. It
 * also checks that a duplicated page is a view sharing the screen's pixels.
 */
#include "menus/menu_boxes.h"

#include <gtest/gtest.h>

#include "graphics/draw/frame.h"
#include "graphics/draw/primitives.h"
#include "menus/menu_draw_util.h"

namespace {

using menutest::DrawScope;

TEST(CenteredBox, CentredOnThePointWithStylesCountedFromZeroOrOne) {
  struct Case {
    int form;  // 0 centered_box, 1 the wrapper, 2 the translucent one
    int style_arg, edge, background;
  };
  // The wrappers count styles from one, so their 3 is the same style as centered_box's 2, and all
  // three expect edge 42 and background 62.
  for (const Case& c : {Case{0, 2, 42, 62}, Case{1, 3, 42, 62}, Case{2, 3, 42, 62}}) {
    DrawScope s;
    if (c.form == 0) centered_box(50, 40, 21, 11, c.style_arg, s.page);
    if (c.form == 1) centered_box_wrapper(50, 40, 21, 11, c.style_arg, s.page);
    if (c.form == 2) centerbox_edged(50, 40, 21, 11, c.style_arg, s.page);
    // 21 by 11 from (50 - 10, 40 - 5).
    EXPECT_EQ(s.at(40, 35), c.edge) << c.form;
    EXPECT_EQ(s.at(60, 45), c.edge) << c.form;
    EXPECT_EQ(s.at(39, 35), 0) << c.form;
    EXPECT_EQ(s.at(61, 45), 0) << c.form;
    int fill = 0;
    // Counts the 19 cells between the left edge at 40 and the right edge at 60 along the middle
    // row.
    for (int x = 41; x < 60; x++) fill += s.at(x, 40) == c.background;
    // The translucent box fills about half its cells.
    if (c.form == 2) {
      EXPECT_GT(fill, 3) << c.form;
      EXPECT_LT(fill, 16) << c.form;
    } else {
      EXPECT_EQ(fill, 19) << c.form;
    }
  }
}

TEST(DuplicatePage, DrawsOnTheScreensCentralArea) {
  DrawScope s(400, 240);
  const int view = duplicatepage();
  ASSERT_GE(view, 0);
  ASSERT_NE(view, s.page);
  EXPECT_EQ(page_frame(view)->w, 320);
  EXPECT_EQ(page_frame(view)->h, 200);
  frame_rectangle(page_frame(view), 0, 0, 2, 2, 77);
  // (400 - 320) / 2, (240 - 200) / 2.
  EXPECT_EQ(s.at(40, 20), 77);
  EXPECT_EQ(s.at(41, 21), 77);
  EXPECT_EQ(s.at(39, 20), 0);
  // Freeing the view ends its frame but leaves the pixels drawn through it on the screen page.
  freepage(view);
  EXPECT_EQ(page_frame(view), nullptr);
  EXPECT_EQ(s.at(40, 20), 77);
}

TEST(EdgeBoxStyleRect, TheRectanglesFieldsInOrder) {
  DrawScope s;
  // Four different numbers expose any swapped field: the last pixel inside is (5 + 10 - 1, 6 + 4 -
  // 1) = (14, 9).
  edgeboxstyle(XYWHRect{5, 6, 10, 4}, 4, s.page, false, true);
  EXPECT_EQ(s.at(5, 6), 44);
  EXPECT_EQ(s.at(14, 9), 44);
  EXPECT_EQ(s.at(10, 7), 64);
  EXPECT_EQ(s.at(15, 9), 0);
  EXPECT_EQ(s.at(14, 10), 0);
  draw_box_outline_on_page(30, 30, 5, 5, 9, 1, s.page);
  EXPECT_EQ(s.at(30, 30), 9);
  EXPECT_EQ(s.at(32, 32), 0);
}

}  // namespace
