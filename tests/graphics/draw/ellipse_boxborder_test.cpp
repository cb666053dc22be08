#include <random>

#include <gtest/gtest.h>

#include "graphics/draw/frame.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/surface.h"
#include "graphics/gfx_test_util.h"

namespace {

using gfxtest::pix;
using gfxtest::rows;

int count(const Frame* f, int c) {
  int n = 0;
  for (int y = 0; y < f->h; y++)
    for (int x = 0; x < f->w; x++) n += pix(f, x, y) == c;
  return n;
}

TEST(Ellipse, OutlineOnlyLeavesTheInsideAlone) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(21, 21, 1, true);
  draw_ellipse(f, 10, 10, 6, 1);
  EXPECT_EQ(pix(f, 10, 10), 0);
  EXPECT_EQ(pix(f, 10, 4), 1);
  EXPECT_EQ(pix(f, 16, 10), 1);
  EXPECT_EQ(pix(f, 10, 16), 1);
  EXPECT_EQ(pix(f, 4, 10), 1);
  EXPECT_EQ(pix(f, 10, 3), 0);
  // A circle about a pixel centre is symmetric both ways.
  for (int y = 0; y < 21; y++)
    for (int x = 0; x < 21; x++) {
      EXPECT_EQ(pix(f, x, y), pix(f, 20 - x, y)) << x << "," << y;
      EXPECT_EQ(pix(f, x, y), pix(f, x, 20 - y)) << x << "," << y;
    }
  Frame* g = frame_new(21, 21, 1, true);
  draw_ellipse(g, 10, 10, 6, 1, 2);
  EXPECT_EQ(pix(g, 10, 10), 2);
  // The same outline, with the inside filled.
  for (int y = 0; y < 21; y++)
    for (int x = 0; x < 21; x++) EXPECT_EQ(pix(f, x, y) == 1, pix(g, x, y) == 1) << x << "," << y;
  EXPECT_EQ(count(f, 1) + count(g, 2), count(g, 1) + count(g, 2));
  frame_unload(&f);
  frame_unload(&g);
}

TEST(Ellipse, ThirtyTwoBitFramesGetTheSameShapeInMasterColours) {
  gfxtest::StateScope scope;
  gfxtest::set_grey_master();
  Frame* f8 = frame_new(30, 20, 1, true);
  Frame* f32 = frame_new(30, 20, 1, true, false, true);
  draw_ellipse(f8, 14.5, 9, 12, 60, -1, 6, 0.4);
  draw_ellipse(f32, 14.5, 9, 12, 60, -1, 6, 0.4);
  int outline = 0;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 30; x++) {
      bool on8 = pix(f8, x, y) == 60;
      outline += on8;
      EXPECT_EQ(rgb_value(gfxtest::pix32(f32, x, y)), on8 ? 0xFF3C3C3Cu : 0xFF000000u) << x << "," << y;
    }
  EXPECT_GT(outline, 30);
  frame_unload(&f8);
  frame_unload(&f32);
}

TEST(Ellipse, RowsOutsideTheClipAreSkipped) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(21, 21, 1, true);
  setclip(0, 10, 20, 20, f);
  draw_ellipse(f, 10, 10, 6, 1, 2);
  for (int y = 0; y < 9; y++) EXPECT_EQ(gfxtest::columns_of(f, y, 1), std::vector<int>{}) << y;
  EXPECT_EQ(pix(f, 10, 16), 1);
  // Huge radii are walked over the clip rectangle only.
  Frame* g = frame_new(10, 10, 1, true);
  draw_ellipse(g, 5, 5, 1e9, 1, 2);
  EXPECT_EQ(count(g, 2), 100);
  frame_unload(&f);
  frame_unload(&g);
}

// A box-border sprite set: 16 pieces of 16 by 16, piece n in colour n + 1,
// with a transparent diagonal stripe.
Frame* g_loaded = nullptr;
int g_loads = 0;
void load_test_border(Frame** sprite, std::int32_t type, std::int32_t record, Palette16** pal, std::int32_t palnum) {
  g_loads++;
  EXPECT_EQ(type, 7);
  EXPECT_EQ(palnum, -1);
  *sprite = frame_new(16, 16, 16, true);
  for (int n = 0; n < 16; n++)
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) (*sprite)[n].image[y * 16 + x] = (x + y) % 5 == 0 ? 0 : std::uint8_t(n + 1);
  *pal = palette16_new(256);
  for (int i = 0; i < 256; i++) (*pal)->col[i] = std::uint8_t(i + 10 * record);
  g_loaded = *sprite;
}
std::int32_t three_borders() { return 3; }

struct BorderScope : gfxtest::StateScope {
  BorderScope() {
    GraphicsHooks h = graphics_hooks();
    h.load_sprite_and_pal = load_test_border;
    h.highest_box_border = three_borders;
    set_graphics_hooks(h);
    g_loads = 0;
  }
};

TEST(BoxBorder, PiecesAroundTheBox) {
  BorderScope scope;
  Frame* f = frame_new(96, 96, 1, true);
  draw_box_border(f, {16, 16}, {64, 64}, 50, 0);
  EXPECT_EQ(g_loads, 1);
  // Corners, 8 pixels outside the box.
  EXPECT_EQ(pix(f, 9, 8), 1);
  EXPECT_EQ(pix(f, 87, 9), 5);
  EXPECT_EQ(pix(f, 9, 87), 12);
  EXPECT_EQ(pix(f, 87, 86), 16);
  // Top: piece 1 after the corner, the run of piece 2, piece 3 before the
  // other corner; the bottom run is piece 13.
  EXPECT_EQ(pix(f, 25, 8), 2);
  EXPECT_EQ(pix(f, 41, 8), 3);
  EXPECT_EQ(pix(f, 57, 8), 4);
  EXPECT_EQ(pix(f, 41, 87), 14);
  // Sides: piece 5 below the corner, the run of 7, piece 9 above the
  // corner; 6 and the run of 8 on the right.
  EXPECT_EQ(pix(f, 8, 25), 6);
  EXPECT_EQ(pix(f, 8, 41), 8);
  EXPECT_EQ(pix(f, 8, 57), 10);
  EXPECT_EQ(pix(f, 87, 26), 7);
  EXPECT_EQ(pix(f, 87, 41), 9);
  // The outline in c along the box's edge, under the pieces' transparent
  // pixels; nothing beyond the pieces' reach.
  EXPECT_EQ(pix(f, 16, 20), 50);
  EXPECT_EQ(pix(f, 8, 8), 0);
  EXPECT_EQ(pix(f, 7, 20), 0);
  EXPECT_EQ(pix(f, 48, 40), 0);
  frame_unload(&f);
}

TEST(BoxBorder, PiecesStayOnTheirSideOfTheBox) {
  BorderScope scope;
  Frame* f = frame_new(40, 40, 1, true);
  // 20 wide: one piece 2 between the corners, limited to columns 18..21.
  draw_box_border(f, {10, 10}, {20, 20}, 50, 0, 2);
  EXPECT_EQ(pix(f, 17, 3), 1);  // corner 0 reaches to x + w - 1
  EXPECT_EQ(pix(f, 18, 3), 3);
  EXPECT_EQ(pix(f, 21, 3), 3);
  EXPECT_EQ(pix(f, 22, 3), 5);  // corner 4 from column x on
  // Style 2: no outline in c.
  EXPECT_EQ(count(f, 50), 0);
  frame_unload(&f);
}

TEST(BoxBorder, OutlineOnlyOrNothing) {
  BorderScope scope;
  Frame* f = frame_new(12, 12, 1, true);
  draw_box_border(f, {9, 9}, {-6, -6}, 4, -1);  // flipped to (4, 4) 6 by 6
  EXPECT_EQ(g_loads, 0);
  EXPECT_EQ(rows(f)[4], "....dddddd..");
  EXPECT_EQ(rows(f)[6], "....d....d..");
  Frame* g = frame_new(12, 12, 1, true);
  draw_box_border(g, {2, 2}, {8, 8}, 4, 4);
  draw_box_border(g, {2, 2}, {8, 8}, 4, -2);
  EXPECT_EQ(g_loads, 0);
  EXPECT_EQ(count(g, 0), 144);
  frame_unload(&f);
  frame_unload(&g);
}

TEST(BoxBorder, NoSpriteStillDrawsTheOutline) {
  gfxtest::StateScope scope;  // default hooks: highest border 0, no sprites
  Frame* f = frame_new(10, 10, 1, true);
  draw_box_border(f, {1, 1}, {8, 8}, 4, 0);
  EXPECT_EQ(count(f, 4), 28);
  frame_unload(&f);
}

// Whatever part of a picture is asked for, it holds the pixels the whole
// picture has there.
TEST(Ellipse, PartsHoldTheWholePicturesPixels) {
  gfxtest::StateScope scope;
  std::mt19937 rng(11);
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 400; round++) {
    const int w = any(1, 160), h = any(1, 160);
    // Odd rounds as ellipse slices place them, even ones anywhere.
    const double cx = round % 2 ? w * 0.5 - 0.5 : any(-20, w + 20) * 0.5;
    const double cy = round % 2 ? h * 0.5 - 0.5 : any(-20, h + 20) * 0.5;
    const double rx = round % 2 ? cx : any(0, 100) * 0.75, ry = round % 2 ? cy : any(0, 100) * 0.75;
    const int fill = round % 3 ? 2 : -1;
    FramePtr whole(frame_new(w, h, 1, true));
    draw_ellipse(whole.get(), cx, cy, rx, 1, fill, ry);
    for (int part = 0; part < 4; part++) {
      const int left = any(0, w - 1), top = any(0, h - 1);
      const int pw = any(1, w - left), ph = any(1, h - top);
      FramePtr f(frame_new(pw, ph, 1, true));
      draw_ellipse_part(f.get(), left, top, cx, cy, rx, 1, fill, ry);
      for (int y = 0; y < ph; y++)
        for (int x = 0; x < pw; x++)
          ASSERT_EQ(pix(f.get(), x, y), pix(whole.get(), left + x, top + y))
              << w << "x" << h << " part at " << left << "," << top << " pixel " << x << "," << y;
    }
  }
}

// Drawn clipped onto a small page, a border shows what the same border
// drawn whole onto a large page has there.
TEST(BoxBorder, ClippedShowsTheWholeBordersPixels) {
  BorderScope scope;
  std::mt19937 rng(13);
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  constexpr int kShift = 300;
  for (int round = 0; round < 600; round++) {
    const XYPair pos{any(-120, 180), any(-120, 160)}, size{any(-120, 120), any(-120, 120)};
    const int style = any(0, 2);
    FramePtr whole(frame_new(700, 700, 1, true));
    draw_box_border(whole.get(), {pos.x + kShift, pos.y + kShift}, size, 50, 1, style);
    FramePtr f(frame_new(64, 48, 1, true));
    setclip(any(0, 40), any(0, 30), any(10, 63), any(10, 47), f.get());
    const ClipState clip = get_cliprect(f.get());
    draw_box_border(f.get(), pos, size, 50, 1, style);
    for (int y = 0; y < 48; y++)
      for (int x = 0; x < 64; x++) {
        const bool inside = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
        ASSERT_EQ(pix(f.get(), x, y), inside ? pix(whole.get(), x + kShift, y + kShift) : 0)
            << "box " << pos.x << "," << pos.y << " " << size.x << "x" << size.y << " pixel " << x << "," << y;
      }
  }
}

}  // namespace
