// Scenes of the drawing primitives (see golden_util.h).
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "graphics/draw/frame.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/relpos.h"
#include "graphics/draw/surface.h"
#include "graphics/golden_util.h"

namespace {

using golden::compare_with_golden;
using golden::Scene;
using golden::set_scene_master;

// The box-border pieces: 16 by 16, piece n in hue n % 15 + 1 with a frame
// one shade darker toward the outside and transparent holes.
void load_border(Frame** sprite, std::int32_t, std::int32_t, Palette16** pal, std::int32_t) {
  *sprite = frame_new(16, 16, 16, true);
  for (int n = 0; n < 16; n++)
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        std::uint8_t v = std::uint8_t(n % 15 + 1);
        if ((x * 3 + y * 5) % 11 == 0) v = 0;
        if (x == 0 || y == 0 || x == 15 || y == 15) v = 20;
        (*sprite)[n].image[y * 16 + x] = v;
      }
  *pal = palette16_new(256);
  for (int i = 0; i < 256; i++) (*pal)->col[i] = std::uint8_t(i);
}
std::int32_t one_border() { return 1; }
// Background brown, disabled items light green, text white.
std::int32_t scene_uilook(std::int32_t n) { return n == 0 ? 9 : n == 2 ? 10 : n == 13 ? 7 : 0; }


const Scene kScenes[] = {
    {"fuzzyrect_factors", 96, 56, false,
     [](Frame* f) {
       const int factors[4] = {1, 25, 50, 99};
       for (int i = 0; i < 4; i++) {
         fuzzyrect(f, 4 + 23 * i, 4, 20, 20, 1 + i, factors[i]);
         fuzzyrect(f, 4 + 23 * i, 30, 20, 20, 5 + i, factors[i], true, 3, 1);
       }
     }},
    {"ellipses", 96, 64, false,
     [](Frame* f) {
       draw_ellipse(f, 15, 15, 11, 7);
       draw_ellipse(f, 44, 15, 11, 1, 4);
       draw_ellipse(f, 78, 15, 15, 6, 3, 6, 0.5);
       draw_ellipse(f, 20, 46, 16, 2, -1, 7, -1.2);
       draw_ellipse(f, 52, 46, 0, 8, 8);
       draw_ellipse(f, 60, 46, 2.5, 8, 5);
       setclip(68, 36, 95, 55, f);
       draw_ellipse(f, 82, 46, 14, 7, 11);
     }},
    {"ellipses_32bit", 64, 40, true,
     [](Frame* f) {
       draw_ellipse(f, 20, 20, 15, 7, 1, 9, 0.8);
       draw_ellipse(f, 46, 20, 12, 2);
     }},
    {"box_borders", 128, 96, false,
     [](Frame* f) {
       draw_box_border(f, {12, 12}, {64, 40}, 7, 0);
       draw_box_border(f, {96, 12}, {20, 20}, 7, 0);
       draw_box_border(f, {12, 68}, {30, 18}, 7, 0, 2);
       draw_box_border(f, {60, 64}, {56, 24}, 4, -1);
     }},
    {"lines_and_rects", 80, 64, false,
     [](Frame* f) {
       frame_rectangle(f, 44, 4, 30, 16, 3);
       TRANS_RECTANGLE(f, 54, 10, 24, 16, 0xF0F0F0, 0.5);
       draw_box_outline(f, 44, 26, 32, 14, 8, 3);
       draw_background(f, -1, 0, 4, 44, 32, 16);
       draw_rect_outline_pixels(f, 2, 42, 36, 20, -1);
       draw_background(f, -2, 0, 42, 44, 34, 8);
       frame_rectangle(f, RELPOS_UNIT * 4, RELPOS_UNIT * 4, 6, 6, 5);
       for (int i = 0; i < 8; i++)
         DRAWLINE(f, 20, 20, 20 + int(18 * std::cos(i * 0.8)), 20 + int(18 * std::sin(i * 0.8)), 1 + i);
       DRAWLINE(f, 40, 62, 77, 54, 7, 5, 3);
     }},
    {"trans_rect_32bit", 48, 24, true,
     [](Frame* f) {
       frame_rectangle(f, 0, 0, 24, 24, 1);
       frame_rectangle(f, 24, 0, 24, 24, 3);
       TRANS_RECTANGLE(f, 8, 4, 32, 16, 0xF0F0F0, 0.4);
       draw_rect_style(f, {4, 18}, {40, 4}, 4, 1, 25, false, 2);
     }},
};

class GoldenScene : public testing::TestWithParam<Scene> {};

TEST_P(GoldenScene, MatchesTheReference) {
  const Scene& s = GetParam();
  gfxtest::StateScope scope;
  GraphicsHooks h = graphics_hooks();
  h.load_sprite_and_pal = load_border;
  h.highest_box_border = one_border;
  h.uilook = scene_uilook;
  set_graphics_hooks(h);
  set_scene_master();
  Frame* f = frame_new(s.w, s.h, 1, true, false, s.is32);
  ASSERT_NE(f, nullptr);
  s.draw(f);
  compare_with_golden(s.name, f);
  frame_unload(&f);
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenScene, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<Scene>& scene) { return std::string(scene.param.name); });

}  // namespace
