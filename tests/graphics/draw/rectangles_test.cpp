/*
 * Draws plain, patterned, translucent and outlined rectangles on small Frames and compares the
 * resulting pixels. In the text form that rows gives, a dot is colour 0, a is 1, b is 2 and so on,
 * while columns_of lists the columns of one row that have a given colour. Each test opens a
 * StateScope before it touches the clip, the master palette or the hooks. Interface colours, the
 * tick and the page come from hook functions, some of which read globals that the test sets first.
 */
#include <climits>

#include <gtest/gtest.h>

#include "graphics/draw/frame.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/relpos.h"
#include "graphics/draw/surface.h"
#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"

namespace {

using gfxtest::columns_of;
using gfxtest::rows;
using testkit::MessageSinkScope;

TEST(Rectangle, NegativeSizesExtendBackFromTheCorner) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(60, 4, 1, true);
  // A negative width counts the starting column: 50 with -10 covers 50 - 10 + 1 = 41 up to 50, ten
  // columns in all.
  frame_rectangle(f, 50, 0, -10, 1, 1);
  std::vector<int> want;
  for (int x = 41; x <= 50; x++) want.push_back(x);
  EXPECT_EQ(columns_of(f, 0, 1), want);
  frame_rectangle(f, 2, 3, 1, -3, 2);  // rows 1 to 3
  EXPECT_EQ(columns_of(f, 0, 2), std::vector<int>{});
  EXPECT_EQ(columns_of(f, 1, 2), std::vector<int>{2});
  EXPECT_EQ(columns_of(f, 3, 2), std::vector<int>{2});
  frame_unload(&f);
}

TEST(Rectangle, CutToTheClipAndAligned) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(8, 5, 1, true);
  // The clip's right and bottom are inclusive, so 1 to 6 leaves six columns and 1 to 3 leaves
  // three rows.
  setclip(1, 1, 6, 3, f);
  frame_rectangle(f, -10, -10, 100, 100, 1);
  EXPECT_EQ(rows(f), (std::vector<std::string>{"........", ".aaaaaa.", ".aaaaaa.", ".aaaaaa.", "........"}));
  setclip(0, 0, 99, 99, f);
  // Centred, 3 wide: 8 div 2 - 3 div 2 = 3; on the bottom edge.
  frame_rectangle(f, RELPOS_UNIT * 4, RELPOS_UNIT * 8, 3, 1, 2);
  EXPECT_EQ(columns_of(f, 4, 2), (std::vector<int>{3, 4, 5}));
  frame_rectangle(f, 0, 0, 0, 5, 3);
  EXPECT_EQ(columns_of(f, 0, 3), std::vector<int>{});
  frame_unload(&f);
}

TEST(Rectangle, SurfaceFramesAreFilledThroughTheSurface) {
  gfxtest::StateScope scope;
  gfxtest::set_grey_master();
  // The last argument makes the Frame surface-backed, so its pixels are 32-bit and index 66 is
  // stored as the master palette's grey 0x42.
  Frame* f = frame_new(4, 4, 1, true, false, true);
  frame_rectangle(f, 1, 1, 2, 2, 66);
  EXPECT_EQ(rgb_value(gfxtest::pix32(f, 2, 2)), 0xFF424242u);
  EXPECT_EQ(rgb_value(gfxtest::pix32(f, 3, 2)), 0xFF000000u);
  frame_unload(&f);
}

// Counts the pixels of colour c in an image-backed Frame. It walks the image as one run of w * h
// bytes, so rows must follow each other without padding.
int count(const Frame* f, int c) {
  int n = 0;
  for (int i = 0; i < f->w * f->h; i++) n += f->image[i] == c;
  return n;
}

TEST(Fuzzyrect, FiftyPercentIsAChequer) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(6, 3, 1, true);
  fuzzyrect(f, 0, 0, 6, 3, 1, 50);
  EXPECT_EQ(rows(f), (std::vector<std::string>{"a.a.a.", ".a.a.a", "a.a.a."}));
  frame_unload(&f);
}

TEST(Fuzzyrect, CoversAboutTheFactor) {
  gfxtest::StateScope scope;
  for (int factor : {1, 10, 25, 50, 75, 99}) {
    Frame* f = frame_new(100, 100, 1, true);
    fuzzyrect(f, 0, 0, 100, 100, 1, factor);
    // Out of 10000 pixels, one percent is 100, so factor * 100 is the exact share and the
    // tolerance is one percentage point either way.
    EXPECT_NEAR(count(f, 1), factor * 100, 100) << factor;
    frame_unload(&f);
  }
}

TEST(Fuzzyrect, FactorsAndZoomAreLimited) {
  gfxtest::StateScope scope;
  // Each case pairs the given values with the ones they must act as: factors are held within 1 to
  // 99, and a zoom below 1 counts as 1. Comparing two drawings avoids fixing the pattern itself
  // here.
  struct Case {
    int factor, zoom, same_factor, same_zoom;
  } cases[] = {{100, 1, 99, 1}, {0, 1, 1, 1}, {-40, 1, 1, 1}, {30, 0, 30, 1}, {30, -2, 30, 1}};
  for (const Case& c : cases) {
    Frame* a = frame_new(30, 30, 1, true);
    Frame* b = frame_new(30, 30, 1, true);
    fuzzyrect(a, 0, 0, 30, 30, 1, c.factor, false, c.zoom);
    fuzzyrect(b, 0, 0, 30, 30, 1, c.same_factor, false, c.same_zoom);
    EXPECT_EQ(rows(a), rows(b)) << c.factor << " zoom " << c.zoom;
    frame_unload(&a);
    frame_unload(&b);
  }
}

TEST(Fuzzyrect, ZoomMakesCellsAndStationaryPatternsStayPut) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(6, 4, 1, true);
  // Zoom 2 turns the 6 by 4 area into 3 by 2 cells of two pixels a side, with the chequer running
  // over the cells.
  fuzzyrect(f, 0, 0, 6, 4, 1, 50, false, 2);
  EXPECT_EQ(rows(f), (std::vector<std::string>{"aa..aa", "aa..aa", "..aa..", "..aa.."}));
  frame_unload(&f);

  // Not stationary: the pattern moves with the rectangle. Stationary: it is
  // tied to the Frame, so a moved rectangle shows the same cells.
  Frame* moving = frame_new(8, 1, 1, true);
  fuzzyrect(moving, 1, 0, 6, 1, 1, 50, false);
  EXPECT_EQ(rows(moving)[0], ".a.a.a..");
  Frame* still = frame_new(8, 1, 1, true);
  fuzzyrect(still, 1, 0, 6, 1, 1, 50, true);
  // The first rectangle covers columns 1 to 6 and the second 2 to 7; both set 2, 4 and 6. A
  // pattern tied to the rectangle would have filled the gaps.
  fuzzyrect(still, 2, 0, 6, 1, 1, 50, true);
  EXPECT_EQ(rows(still)[0], "..a.a.a.");
  frame_unload(&moving);
  frame_unload(&still);
}

TEST(Fuzzyrect, RefusesAFrameWithoutPixels) {
  gfxtest::StateScope scope;
  Frame* bare = frame_new(4, 4, 1, false, false, false, true);
  MessageSinkScope sink;
  fuzzyrect(bare, 0, 0, 4, 4, 1);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "fuzzyrect: bad dest Frame"));
  frame_unload(&bare);
}

TEST(TransRectangle, ImageFramesAreTintedThroughTheMasterPalette) {
  gfxtest::StateScope scope;
  gfxtest::set_grey_master();
  Frame* f = frame_new(4, 1, 1, true);
  for (int x = 0; x < 4; x++) f->image[x] = std::uint8_t(100);
  // 0xC8 is 200, so each channel becomes 100 + (200 - 100) * 0.5 = 150, which the grey master
  // palette maps back to index 150.
  TRANS_RECTANGLE(f, 1, 0, 2, 1, 0xC8C8C8, 0.5);  // halfway from grey 100 to grey 200
  EXPECT_EQ(columns_of(f, 0, 150), (std::vector<int>{1, 2}));
  EXPECT_EQ(columns_of(f, 0, 100), (std::vector<int>{0, 3}));
  frame_unload(&f);
}

TEST(TransRectangle, ThirtyTwoBitFramesBlendAndEightBitSurfacesAreRefused) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(2, 1, 1, true, false, true);
  TRANS_RECTANGLE(f, 0, 0, 1, 1, 0x0000FF, 1.0);
  EXPECT_EQ(rgb_value(gfxtest::pix32(f, 0, 0)), 0xFF0000FFu);
  frame_unload(&f);

  Surface* s8 = nullptr;
  gfx_surfaceCreate(2, 2, SF_8bit, 2, &s8);
  Frame* f8 = frame_with_surface(s8);
  // Gives up the test's own hold on the surface; from here on the Frame keeps it, and the call
  // below still looks at its format.
  gfx_surfaceDestroy(&s8);
  MessageSinkScope sink;
  TRANS_RECTANGLE(f8, 0, 0, 2, 2, 0, 0.5);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "TRANS_RECTANGLE: 8-bit Surface backed Frame not supported"));
  frame_unload(&f8);
}

TEST(RectStyle, EachStyle) {
  gfxtest::StateScope scope;
  gfxtest::set_grey_master();
  Frame* f = frame_new(4, 4, 1, true);
  for (int i = 0; i < 16; i++) f->image[i] = 10;
  // One row for each style, over a ground of 10: style 0 is solid, 1 is a pattern that sets two of
  // the four pixels at 50, 2 draws nothing, and 3 blends, 10 + (110 - 10) * 0.5 = 60.
  draw_rect_style(f, {0, 0}, {4, 1}, 20, 0);
  draw_rect_style(f, {0, 1}, {4, 1}, 20, 1, 50);
  draw_rect_style(f, {0, 2}, {4, 1}, 20, 2);
  draw_rect_style(f, {0, 3}, {4, 1}, 110, 3, 50);  // 50% toward grey 110 from grey 10
  EXPECT_EQ(columns_of(f, 0, 20).size(), 4u);
  EXPECT_EQ(columns_of(f, 1, 20).size(), 2u);
  EXPECT_EQ(columns_of(f, 2, 10).size(), 4u);
  EXPECT_EQ(columns_of(f, 3, 60).size(), 4u);
  frame_unload(&f);
}

TEST(BoxOutline, BarsOfTheThickness) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(7, 6, 1, true);
  draw_box_outline(f, 1, 1, 5, 4, 1, 1);
  EXPECT_EQ(rows(f), (std::vector<std::string>{".......", ".aaaaa.", ".a...a.", ".a...a.", ".aaaaa.", "......."}));
  // The negative sizes count back from (6, 5) to columns 4 to 6 and rows 4 to 5. Row 4 keeps the
  // first box's colour in columns 1 to 3.
  draw_box_outline(f, 6, 5, -3, -2, 2, 9);  // thicker than the box: filled
  EXPECT_EQ(rows(f)[4], ".aaabbb");
  EXPECT_EQ(rows(f)[5], "....bbb");
  draw_box_outline(f, 0, 0, 0, 5, 3, 1);
  EXPECT_EQ(columns_of(f, 0, 3), std::vector<int>{});
  frame_unload(&f);
}

// Boxes whose far edges lie beyond the 32-bit range: summed wide, the edges
// on the page are drawn where they are and the others nowhere.
TEST(BoxOutline, EdgesBeyondTheRange) {
  gfxtest::StateScope scope;
  constexpr std::int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  FramePtr f(frame_new(6, 5, 1, true));
  // The right edge lies at about the largest 32-bit value plus 40. A sum wrapped to 32 bits would
  // turn negative and could put a bar on the page.
  draw_box_outline(f.get(), kMax - 9, 0, 50, 3, 1, 1);  // from near the end of the range
  draw_box_outline(f.get(), 2, kMax - 1, 3, 40, 1, 1);
  EXPECT_EQ(rows(f.get()), (std::vector<std::string>{"......", "......", "......", "......", "......"}));
  // From column 0 to the end of the range, flipped from the most negative width.
  draw_box_outline(f.get(), kMax, 1, kMin, 3, 2, 1);
  EXPECT_EQ(rows(f.get()), (std::vector<std::string>{"......", "bbbbbb", "b.....", "bbbbbb", "......"}));
  // The widest boxes there are: one ending left of and above the page, one
  // starting at its top-left corner.
  FramePtr g(frame_new(6, 5, 1, true));
  // This box ends at kMin + kMax - 1 = -2 on both axes, just off the page. The next one is flipped
  // as above and so starts at 0, 0.
  draw_box_outline(g.get(), kMin, kMin, kMax, kMax, 3, 1);
  draw_box_outline(g.get(), kMax, kMax, kMin, kMin, 3, 1);
  EXPECT_EQ(rows(g.get()), (std::vector<std::string>{"cccccc", "c.....", "c.....", "c.....", "c....."}));
}

std::int32_t g_tick = 0;
std::int32_t test_tick() { return g_tick; }
// Colour 13 is the outline's text colour and 0 the background; distinct values let the rows tell
// the two phases apart.
std::int32_t test_uilook(std::int32_t n) { return n == 13 ? 2 : n == 0 ? 3 : 0; }

TEST(RectOutlinePixels, ThreePhasesThatMoveWithTheTick) {
  gfxtest::StateScope scope;
  GraphicsHooks h = graphics_hooks();
  h.tick_counter = test_tick;
  h.uilook = test_uilook;
  set_graphics_hooks(h);
  Frame* f = frame_new(4, 3, 1, true);
  g_tick = 0;
  // Colour -1 takes the text colour from the hook, while the 5 used further down is drawn as it
  // is. Along the top row k runs 0, 1, 2, 3 at tick 0, and 1, 2, 3, 4 at tick 1.
  draw_rect_outline_pixels(f, 0, 0, 4, 3, -1);
  // k = x + y + i + tick; k mod 3: 0 nothing, 1 text colour (b), 2 background (c).
  EXPECT_EQ(rows(f), (std::vector<std::string>{".bc.", "b..b", "cbcc"}));
  // A new Frame is needed because one phase leaves pixels untouched, and the first outline would
  // show through there.
  Frame* g = frame_new(4, 3, 1, true);
  g_tick = 1;
  draw_rect_outline_pixels(g, 0, 0, 4, 3, 5);
  EXPECT_EQ(rows(g), (std::vector<std::string>{"ec.e", "c..c", "ec.e"}));
  frame_unload(&f);
  frame_unload(&g);
}

TEST(Background, SolidOrChequered) {
  gfxtest::StateScope scope;
  GraphicsHooks h = graphics_hooks();
  h.uilook = [](std::int32_t n) -> std::int32_t { return n == 0 ? 1 : n == 2 ? 2 : 0; };
  set_graphics_hooks(h);
  Frame* solid = frame_new(6, 3, 1, true);
  draw_background(solid, 4, 0, 0, 0, 6, 3);
  EXPECT_EQ(rows(solid)[1], "dddddd");
  Frame* still = frame_new(6, 6, 1, true);
  Frame* moving = frame_new(6, 6, 1, true);
  Frame* moved = frame_new(6, 6, 1, true);
  // With -1 the pattern follows the offset, with -2 it ignores it. 40 is not a multiple of the
  // 3-pixel cell, so the shifted pattern cannot fall back on the same cell borders.
  draw_background(still, -2, 40, 0, 0, 6, 6);
  draw_background(moving, -1, 0, 0, 0, 6, 6);
  draw_background(moved, -1, 40, 0, 0, 6, 6);
  // 25% of 3-pixel cells in the disabled-item colour over the background.
  EXPECT_EQ(rows(still), rows(moving));
  EXPECT_NE(rows(moved), rows(moving));
  // All 36 pixels must have one of the two colours, so no pixel is left undrawn.
  EXPECT_EQ(count(still, 1) + count(still, 2), 36);
  EXPECT_GT(count(still, 2), 0);
  for (Frame* f : {solid, still, moving, moved}) frame_unload(&f);
}

// The hook passes only a page number, which is ignored here, so the Frame is handed over through
// this global. It must be set before the band is cleared.
Frame* g_page = nullptr;
Frame* the_page(std::int32_t) { return g_page; }

TEST(PageBand, ClearsTheBandAndSetsTheProgressArea) {
  gfxtest::StateScope scope;
  GraphicsHooks h = graphics_hooks();
  h.page_frame = the_page;
  h.uilook = [](std::int32_t n) -> std::int32_t { return n == 0 ? 7 : 0; };
  set_graphics_hooks(h);
  g_page = frame_new(3, 6, 1, true);
  for (int i = 0; i < 18; i++) g_page->image[i] = 1;
  // Row 2 is the top of the band and 1 is the number of rows left alone below it, so the height is
  // 6 - 2 - 1 = 3.
  clear_page_band(2, 1);
  EXPECT_EQ(rows(g_page), (std::vector<std::string>{"aaa", "aaa", "ggg", "ggg", "ggg", "aaa"}));
  const ProgressTextArea& p = progress_text_area();
  EXPECT_EQ((std::vector<int>{p.left_margin, p.text_x, p.text_y, p.band_top, p.band_height, p.background}),
            (std::vector<int>{4, 4, 6, 2, 3, 7}));
  // Clearing must leave the page's count as it was, since the page still belongs to the test.
  EXPECT_EQ(g_page->refcount, 1);
  frame_unload(&g_page);
}

}  // namespace
