// Small slice trees drawn on 8-bit pages and compared with reference
// pictures (see tests/graphics/golden_util.h; MVL_UPDATE_GOLDEN=1 writes
// them anew).
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/uicolors.h"
#include "graphics/golden_util.h"
#include "graphics/pages/pages.h"
#include "graphics/tiles/tilemap.h"
#include "kit/message_sink.h"
#include "slices/draw_test_util.h"
#include "slices/slice_draw.h"
#include "slices/slice_sprite.h"
#include "slices/slice_types.h"

namespace {

// Box-border sprite sets 0-2: 16 pieces of 16 by 16, piece n in hue n % 15
// + 1 with a transparent diagonal stripe, the set number shifting the hues.
void load_test_border(Frame** sprite, std::int32_t, std::int32_t record, Palette16** pal, std::int32_t) {
  *sprite = frame_new(16, 16, 16, true);
  for (int n = 0; n < 16; n++)
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++)
        (*sprite)[n].image[y * 16 + x] = (x + y) % 5 == 0 ? 0 : std::uint8_t((n + record) % 15 + 1);
  *pal = nullptr;
}
std::int32_t three_borders() { return 2; }

// A 16 by 16 ball in rings with a green patch at its top right, so that
// turns and mirrors show.
Frame* ball() {
  Frame* f = frame_new(16, 16, 1, true);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      const double d = std::hypot(x - 7.5, y - 7.5);
      std::uint8_t c = d < 2.5 ? 7 : d < 4.5 ? 4 : d < 6.5 ? 1 : d < 7.8 ? 3 : 0;
      if (c && x > 9 && y < 6) c = 2;
      f->image[y * 16 + x] = c;
    }
  return f;
}

class SliceGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slices_state();
    init_slices();
    golden::set_scene_master();
    drawtest::use_default_font();
    for (int i = 0; i < kUiColourCount; i++) uilook()[std::size_t(i)] = 16 + i % 16;
    uilook()[3] = 1;
    uilook()[7] = 12;
    uilook()[8] = 4;
    uilook()[13] = 7;
    boxlook()[0] = BoxStyle{7, 13, 0};
    boxlook()[1] = BoxStyle{4, 14, 2};
    boxlook()[2] = BoxStyle{11, 3, 1};
    GraphicsHooks h = graphics_hooks();
    h.load_sprite_and_pal = load_test_border;
    h.highest_box_border = three_borders;
    set_graphics_hooks(h);
  }
  void TearDown() override {
    if (page_ >= 0) freepage(page_);
    DeleteSlice(root_);
    reset_slices_state();
  }
  Slice* start(XYPair size) {
    frame_.reset(frame_new(size.x, size.y, 1, true));
    page_ = register_page(frame_.get());
    root_ = NewSliceByType(slContainer, nullptr, 0);
    root_->Size = size;
    return root_;
  }
  Slice* add(std::int32_t type, Slice* parent, XYPair pos, XYPair size) {
    Slice* sl = NewSliceByType(type, parent, 0);
    sl->Pos = pos;
    sl->Size = size;
    return sl;
  }
  Slice* rect(Slice* parent, XYPair pos, XYPair size, std::int32_t bg, std::int32_t fg = -999,
              std::int32_t border = -2) {
    Slice* sl = add(slRectangle, parent, pos, size);
    ChangeRectangleSlice(sl, -2, bg, fg, border);
    return sl;
  }
  Slice* text(Slice* parent, XYPair pos, const std::string& s, std::int32_t col = 0) {
    Slice* sl = add(slText, parent, pos, {0, 0});
    ChangeTextSlice(sl, s, col);
    return sl;
  }
  void draw_and_compare(const char* name) {
    draw_slice_tree(root_, page_);
    golden::compare_with_golden(name, frame_.get());
  }

  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
  FramePtr frame_;
  std::int32_t page_ = -1;
  Slice* root_ = nullptr;
};

// Clipping containers inside each other, a clipped 2 by 2 grid with its
// lines and five oversized children (the fifth not drawn), a clipped panel
// of three children (two drawn) and a scroll slice with both bars.
TEST_F(SliceGolden, ClipsGridsPanelsAndScrollBars) {
  Slice* r = start({160, 120});
  Slice* outer = add(slContainer, r, {4, 4}, {60, 50});
  outer->Clip = -1;
  outer->PaddingLeft = outer->PaddingTop = outer->PaddingRight = outer->PaddingBottom = 3;
  rect(outer, {-10, -10}, {100, 100}, 3);
  Slice* inner = add(slContainer, outer, {30, 20}, {50, 50});
  inner->Clip = -1;
  rect(inner, {-5, -5}, {24, 24}, 4, 7, -1);
  Slice* e = add(slEllipse, inner, {10, 8}, {30, 22});
  ChangeEllipseSlice(e, 7, 5);
  text(inner, {2, 12}, "clipped text");

  Slice* grid = add(slGrid, r, {70, 4}, {80, 50});
  ChangeGridSlice(grid, 2, 2, 1);
  grid->Clip = -1;
  grid->PaddingLeft = grid->PaddingTop = 2;
  const std::int32_t hues[5] = {1, 2, 5, 6, 8};
  for (std::int32_t c : hues) rect(grid, {-4, -4}, {60, 40}, c, 7, -1);

  Slice* panel = add(slPanel, r, {4, 62}, {70, 50});
  panel->Clip = -1;
  ChangePanelSlice(panel, -2, -1, -1, 0.4, 4);
  const std::int32_t panel_hues[3] = {10, 11, 12};
  for (std::int32_t c : panel_hues) rect(panel, {-3, -3}, {100, 100}, c, 9, -1);

  Slice* scroll = add(slScroll, r, {84, 62}, {60, 40});
  ChangeScrollSlice(scroll, 1);
  rect(scroll, {0, -20}, {40, 80}, 6);
  rect(scroll, {10, 10}, {90, 12}, 8);
  draw_and_compare("slice_clips");
}

// The four rectangle styles with plain, missing and sprite borders, a box
// style, a raw box border, ellipses (one of negative width), lines, and
// text: lines 1 and 2 of five with the cursor on line 2, outlined text and
// rich text with its cursor.
TEST_F(SliceGolden, RectanglesEllipsesLinesAndText) {
  Slice* r = start({200, 150});
  for (int x = 0; x < 200; x += 6) rect(r, {x, 0}, {3, 26}, 16 + (x / 6) % 16);
  const std::int32_t styles[4] = {0, 1, 2, 3};
  for (std::int32_t st : styles) {
    Slice* sl = rect(r, {4 + 48 * st, 3}, {40, 20}, 5, 7, st == 1 ? -2 : -1);
    ChangeRectangleSlice(sl, -2, -999, -999, -3, st, st == 3 ? 60 : 40);
  }
  Slice* styled = add(slRectangle, r, {12, 40}, {60, 36});
  ChangeRectangleSlice(styled, 1);
  Slice* raw = add(slRectangle, r, {90, 40}, {40, 36});
  ChangeRectangleSlice(raw, -2, 13, 4, -3, -1, 0, 2);
  Slice* uicol = rect(r, {150, 40}, {40, 16}, -14, -4, -1);
  (void)uicol;

  Slice* left = add(slEllipse, r, {170, 60}, {-20, 14});
  ChangeEllipseSlice(left, 7, 0);
  Slice* up = add(slEllipse, r, {196, 100}, {-24, -30});
  ChangeEllipseSlice(up, 4, 2);

  Slice* down = add(slLine, r, {8, 84}, {40, 12});
  GetLineSliceData(down)->col = 8;
  Slice* back = add(slLine, r, {8, 110}, {40, -12});
  GetLineSliceData(back)->col = -4;

  Slice* lines = text(r, {60, 84}, "zero\nline one\nline two\nthree\nfour", 10);
  GetTextSliceData(lines)->first_line = 1;
  GetTextSliceData(lines)->line_limit = 2;
  GetTextSliceData(lines)->show_insert = -1;
  GetTextSliceData(lines)->insert = 19;  // "two" of line two
  Slice* outlined = text(r, {60, 110}, "Outlined", 4);
  ChangeTextSlice(outlined, kTextSliceUnchanged, -999, 1);
  Slice* rich = text(r, {60, 124}, "Rich ${K4}colour${K-1} text");
  GetTextSliceData(rich)->use_render_text = -1;
  GetTextSliceData(rich)->show_insert = -1;
  GetTextSliceData(rich)->insert = 2;
  draw_and_compare("slice_shapes");
}

// Sprites as drawn: plain, mirrored each way, turned, zoomed, and a hand-
// held dissolve at three steps, forwards and backwards.
TEST_F(SliceGolden, SpritesFlippedRotatedAndDissolving) {
  Slice* r = start({160, 80});
  struct Pose {
    std::int32_t flipx, flipy, rotate;
    float zoom;
  };
  const Pose poses[7] = {{0, 0, 0, 1.0f},   {-1, 0, 0, 1.0f},  {0, -1, 0, 1.0f},  {-1, -1, 0, 1.0f},
                         {0, 0, 30, 1.0f},  {0, 0, 0, 1.5f},   {-1, 0, 90, 0.75f}};
  for (int i = 0; i < 7; i++) {
    Slice* sp = drawtest::sprite_showing(r, ball());
    sp->Pos = {4 + 22 * i, 4};
    auto* dat = GetSpriteSliceData(sp);
    dat->flipx = poses[i].flipx;
    dat->flipy = poses[i].flipy;
    dat->rotate = poses[i].rotate;
    dat->zoom = poses[i].zoom;
  }
  for (int i = 0; i < 6; i++) {
    Slice* sp = drawtest::sprite_showing(r, ball());
    sp->Pos = {4 + 26 * i, 44};
    auto* dat = GetSpriteSliceData(sp);
    dat->dissolving = -1;
    dat->d_type = i < 3 ? 2 : 4;
    dat->d_time = 8;
    dat->d_tick = 2 + 2 * (i % 3);
    dat->d_back = i % 2 ? -1 : 0;
  }
  draw_and_compare("slice_sprites");
}

// Asset sprites whose files are missing show the placeholder cross in UI
// colour 3 at their own sizes, over whatever lies under them; one is cut by
// a clipping box.
TEST_F(SliceGolden, MissingAssetCross) {
  Slice* r = start({100, 60});
  rect(r, {0, 0}, {100, 60}, 13);
  const XYWHRect places[3] = {{4, 4, 30, 20}, {40, 4, 16, 16}, {62, 30, 9, 24}};
  for (const XYWHRect& at : places) {
    Slice* sp = add(slSprite, r, {at.x, at.y}, {at.wide, at.high});
    SETSPRITETOASSET(sp, "missing/picture.png", false);
  }
  Slice* box = add(slContainer, r, {4, 30}, {40, 24});
  box->Clip = -1;
  Slice* cut = add(slSprite, box, {10, 6}, {40, 30});
  SETSPRITETOASSET(cut, "missing/other.png", false);
  draw_and_compare("slice_missing_asset");
  EXPECT_TRUE(sink_.empty());
}

// A map slice inside a clipping container: the layer's origin follows the
// slice's screen position.
TEST_F(SliceGolden, MapLayerAtTheSlicePosition) {
  install_tilemap_hooks();
  Slice* r = start({120, 90});
  TilesetData set;
  set.graphics.reset(frame_new(20, 20 * kTilesetTiles, 1, true));
  for (int t = 0; t < 4; t++)
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 20; x++)
        set.graphics->image[(t * 20 + y) * 20 + x] =
            std::uint8_t(t == 0 ? ((x / 5 + y / 5) % 2 ? 2 : 0) : t == 1 ? ((x + y) % 6 ? 9 : 20) : t == 2 ? (y % 5 ? 3 : 11) : (x % 4 ? 0 : 13));
  TileMap tiles{4, 3, {0, 1, 2, 3, 1, 0, 3, 2, 2, 3, 0, 1}, 0};
  Slice* box = add(slContainer, r, {6, 6}, {100, 70});
  box->Clip = -1;
  rect(box, {0, 0}, {100, 70}, 14);
  Slice* map = add(slMap, box, {13, 7}, {0, 0});
  ChangeMapSlice(map, &tiles);
  ChangeMapSliceTileset(map, &set);
  GetMapSliceData(map)->transparent = -1;
  draw_and_compare("slice_map");
  EXPECT_EQ(map->Size, (XYPair{80, 60}));
}

}  // namespace
