// Scenes of frame drawing: dissolves and effects, rotation and zoom, and
// blending (see golden_util.h).
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/random.h"
#include "graphics/draw/blit.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/primitives.h"
#include "graphics/golden_util.h"
#include "graphics/pages/window.h"

namespace {

using golden::Scene;

// A 16 by 16 ball in rings of white, yellow, red and blue with a green
// patch at the top right (so that turns and mirrors show), transparent
// (colour 0) around it.
Frame* ball() {
  Frame* f = frame_new(16, 16, 1, true);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      double d = std::hypot(x - 7.5, y - 7.5);
      std::uint8_t c = d < 2.5 ? 7 : d < 4.5 ? 4 : d < 6.5 ? 1 : d < 7.8 ? 3 : 0;
      if (c && x > 9 && y < 6) c = 2;
      f->image[y * 16 + x] = c;
    }
  return f;
}

// Vertical stripes 3 pixels wide through the greys and the hues, so that
// blends have something to mix with.
void stripes(Frame* f) {
  for (int x = 0; x < f->w; x++) {
    int n = (x / 3) % 30;
    frame_rectangle(f, x, 0, 1, f->h, n < 15 ? 17 + n : n - 14);
  }
}

Palette16* identity_palette() {
  Palette16* pal = palette16_new(256);
  for (int i = 0; i < 256; i++) pal->col[i] = std::uint8_t(i);
  return pal;
}

// Styles 0-5 in the left half and 6-11 in the right, one row each, at ticks
// 1, 3, 5 and 7 of 8.
void dissolves(Frame* page) {
  seed_random(12345);
  Frame* sprite = ball();
  for (int style = 0; style < 12; style++)
    for (int i = 0; i < 4; i++)
      frame_draw_with_effects(sprite, nullptr, 2 + 80 * (style / 6) + 20 * i, 2 + 20 * (style % 6), true, page,
                              def_drawoptions, 8, 1 + 2 * i, style);
  frame_unload(&sprite);
}

// Styles 12-17 in columns, ticks 2, 4 and 6 of 8 in rows, over stripes.
void effects(Frame* page) {
  stripes(page);
  Frame* sprite = ball();
  Palette16* pal = identity_palette();
  for (int style = 12; style < 18; style++)
    for (int i = 0; i < 3; i++)
      frame_draw_with_effects(sprite, pal, 6 + 28 * (style - 12), 10 + 30 * i, true, page, def_drawoptions, 8,
                              2 + 2 * i, style);
  palette16_unload(&pal);
  frame_unload(&sprite);
}

struct Turn {
  double angle, zoomx, zoomy;
};
const Turn kTurns[12] = {{0, 1, 1},   {30, 1, 1},  {45, 1, 1},    {90, 1, 1},   {150, 1, 1},   {-60, 1, 1},
                         {0, 1.5, 1.5}, {0, 0.6, 0.6}, {0, -1, 1}, {0, 1.7, -0.8}, {20, 1.3, 1.3}, {-35, -1.2, 1.2}};

// Each turn centred in a 32 by 32 cell, 4 cells a row.
void turns(Frame* page, Frame* sprite, int smooth, bool trans) {
  for (int i = 0; i < 12; i++) {
    const Turn& t = kTurns[i];
    Frame* rz = FRAME_ROTOZOOM(sprite, nullptr, t.angle, t.zoomx, t.zoomy, smooth);
    if (!rz) continue;
    FRAME_DRAW(rz, library_master_palette(), nullptr, 32 * (i % 4) + 16 - rz->w / 2, 32 * (i / 4) + 16 - rz->h / 2,
               trans, page);
    frame_unload(&rz);
  }
}

void rotozoom8(Frame* page) {
  Frame* sprite = ball();
  turns(page, sprite, 0, true);
  frame_unload(&sprite);
}

// Smoothly interpolated from a masked sprite: drawn whole, so that what lies
// outside the ball, and the edges fading into it, show their alpha.
void rotozoom32(Frame* page) {
  switch_to_32bit_color();
  Frame* sprite = ball();
  FRAME_ADD_MASK(sprite);
  turns(page, sprite, 1, false);
  frame_unload(&sprite);
  switch_to_8bit_color();
}

// Modes 0-2 in rows, opacities 0.25-1 in columns, one panel per blend
// algorithm (8-bit) or one panel (32-bit).
void blends(Frame* page) {
  stripes(page);
  Frame* sprite = ball();
  const int panels = page->surf ? 1 : 3;
  for (int algo = 0; algo < panels; algo++) {
    blend_algorithm = algo;
    for (int mode = 0; mode < 3; mode++)
      for (int i = 0; i < 4; i++) {
        DrawOptions o;
        o.with_blending = true;
        o.blend_mode = mode;
        o.opacity = 0.25f * float(i + 1);
        FRAME_DRAW(sprite, library_master_palette(), nullptr, 2 + 74 * algo + 18 * i, 2 + 18 * mode, true, page, o);
      }
  }
  blend_algorithm = 0;
  frame_unload(&sprite);
}

const Scene kScenes[] = {
    {"dissolves", 160, 120, false, dissolves},
    {"effects", 168, 96, false, effects},
    {"effects_32bit", 168, 96, true, effects},
    {"rotozoom", 128, 96, false, rotozoom8},
    {"rotozoom_32bit", 128, 96, true, rotozoom32},
    {"blends", 222, 56, false, blends},
    {"blends_32bit", 76, 56, true, blends},
};

class GoldenDrawScene : public testing::TestWithParam<Scene> {};

TEST_P(GoldenDrawScene, MatchesTheReference) {
  const Scene& s = GetParam();
  gfxtest::StateScope scope;
  golden::set_scene_master();
  Frame* f = frame_new(s.w, s.h, 1, true, false, s.is32);
  ASSERT_NE(f, nullptr);
  s.draw(f);
  golden::compare_with_golden(s.name, f);
  frame_unload(&f);
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenDrawScene, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<Scene>& scene) { return std::string(scene.param.name); });

}  // namespace
