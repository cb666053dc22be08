/*
 * Checks timed colour changes of the screen: how long they run, how they progress and what state
 * they leave. Apart from three table checks, the tests run one or two blocking fades or
 * transitions and then read the palettes or pictures that the fake backend recorded, one per step.
 * A fade out leaves a flat colour state that later presents obey until a fade in shows the palette
 * again. Fades must leave page contents alone, while a transition replaces them.
 */
#include <gtest/gtest.h>

#include "graphics/fake_backend.h"
#include "graphics/pages/fades.h"

using namespace fakegfx;

namespace {

class Fades : public GfxTest {};

// Milliseconds become whole steps of about 1/60 s: 25 ms is roughly 1.5 steps and gives 1, 26 ms
// gives 2, and even 0 ms runs one step.
TEST_F(Fades, StepCounts) {
  struct {
    double ms;
    std::int32_t steps;
  } cases[] = {{500, 30}, {10, 1}, {25, 1}, {26, 2}, {0, 1}, {16.67, 1}, {1000, 60}};
  for (auto c : cases) EXPECT_EQ(fade_steps(c.ms), c.steps) << c.ms;
}

// The curve is symmetric about its middle, so 3 of 4 mirrors 1 of 4. With t = 1/4, 1.5t^2 + 0.5t -
// t^3 = 0.09375 + 0.125 - 0.015625 = 0.203125.
TEST_F(Fades, Easing) {
  EXPECT_DOUBLE_EQ(fade_easing(1, 2), 0.5);
  EXPECT_DOUBLE_EQ(fade_easing(1, 4), 0.203125);
  EXPECT_DOUBLE_EQ(fade_easing(4, 4), 1.0);
  EXPECT_DOUBLE_EQ(fade_easing(0, 4), 0.0);
  EXPECT_DOUBLE_EQ(fade_easing(3, 4), 1 - 0.203125);
}

// Ticks are the width divided by a number that depends on the kind, with halves going to the even
// neighbour: kind 12 divides by 4, so 50 gives 12.5 and then 12, while 54 gives 13.5 and then 14.
// Kind 17 ignores the width.
TEST_F(Fades, DefaultDissolveTicks) {
  struct {
    std::int32_t kind, width, ticks;
  } cases[] = {{12, 50, 12}, {12, 54, 14}, {17, 1, 9}, {17, 500, 9}, {0, 21, 10}, {1, 23, 12},
               {4, 52, 10}, {16, 53, 11}, {13, 30, 10}, {14, 31, 10}, {10, 5, 2}, {18, 40, 20},
               {-1, 40, 20}, {9, 25, 5}, {11, 27, 5}, {15, 28, 6}};
  for (auto c : cases) EXPECT_EQ(default_dissolve_ticks(c.kind, c.width), c.ticks) << c.kind << " " << c.width;
}

TEST_F(Fades, EightBitFadeStepsThePaletteAndLeavesTheFlatState) {
  allocatepage();
  // RGBcolor lists blue first, so this is red 200.
  for (int i = 0; i < 256; i++) screen_palette()[i] = RGBcolor{0, 0, 200, 255};
  fadeout_to_rgb(0, 100, 0, 50);  // 3 steps
  ASSERT_EQ(backend.setpals.size(), 3u);
  // Step 1 of 3: e = 1.5/9 + 0.5/3 - 1/27 = 0.2963; red 200 -> 140.74.
  EXPECT_EQ(backend.setpals[0][7].r, 141);
  EXPECT_EQ(backend.setpals[0][7].g, 30);
  EXPECT_EQ(backend.setpals[2][7].r, 0);
  EXPECT_EQ(backend.setpals[2][7].g, 100);
  EXPECT_FALSE(flat_colour_state().shows_palette);
  EXPECT_EQ(flat_colour_state().colour, (RGBcolor{0, 100, 0, 255}));
  EXPECT_EQ(sleeps.empty(), false);

  RGBcolor target[256];
  for (int i = 0; i < 256; i++) target[i] = RGBcolor{std::uint8_t(i), 0, 0, 255};
  // 10 ms is a single step, so the one palette sent must already be the target.
  fadein_to_palette(target, 10);
  EXPECT_TRUE(flat_colour_state().shows_palette);
  EXPECT_EQ(library_master_palette()[9], (RGBcolor{9, 0, 0, 255}));
  EXPECT_EQ(screen_palette()[9], (RGBcolor{9, 0, 0, 255}));
  EXPECT_EQ(backend.setpals.back()[9], (RGBcolor{9, 0, 0, 255}));
}

TEST_F(Fades, ThirtyTwoBitFadeLeavesTheCallersPageUnchanged) {
  switch_to_32bit_color();
  set_window_size_state(XYPair{8, 8});
  std::int32_t p = allocatepage();
  Frame* f = page_frame(p);
  // No channel exceeds 210, so no pixel of the picture is white to begin with.
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) PUTPIXEL(f, x, y, 0xFF000000u | std::uint32_t(x * 30) << 16 | std::uint32_t(y * 30));
  std::vector<std::uint32_t> before;
  for (int i = 0; i < 64; i++) before.push_back(rgb_value(f->surf->pixels32()[i]));
  setvispage(p, false);
  backend.presents.clear();

  fadeout_to_rgb(255, 255, 255, 100);  // 6 steps
  ASSERT_EQ(backend.presents.size(), 6u);
  // The last step shows white; the first is still mostly the picture.
  for (std::uint32_t px : backend.presents.back().pixels) EXPECT_EQ(px & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(backend.presents.front().at(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  Frame* g = page_frame(p);
  ASSERT_EQ(g, f);
  for (int i = 0; i < 64; i++) ASSERT_EQ(rgb_value(f->surf->pixels32()[i]), before[std::size_t(i)]) << i;

  // While faded out every present shows the flat colour.
  backend.presents.clear();
  setvispage(p, false);
  for (std::uint32_t px : backend.presents.at(0).pixels) EXPECT_EQ(px, 0xFFFFFFFFu);

  backend.presents.clear();
  fadein_master_palette(50);
  ASSERT_EQ(backend.presents.size(), 3u);
  EXPECT_EQ(backend.presents.back().pixels, before);
  for (int i = 0; i < 64; i++) ASSERT_EQ(rgb_value(f->surf->pixels32()[i]), before[std::size_t(i)]) << i;
}

// No fade out came first, so there is no flat colour to blend from and all steps show the same
// picture.
TEST_F(Fades, FadeInWithThePaletteShownPresentsThePageUnchanged) {
  switch_to_32bit_color();
  set_window_size_state(XYPair{4, 4});
  std::int32_t p = allocatepage();
  PUTPIXEL(page_frame(p), 1, 1, 0xFF445566u);
  setvispage(p, false);
  std::vector<std::uint32_t> first = backend.presents.at(0).pixels;
  backend.presents.clear();
  fadein_master_palette(60);  // 4 steps
  ASSERT_EQ(backend.presents.size(), 4u);
  for (const Presented& shown : backend.presents) EXPECT_EQ(shown.pixels, first);
}

TEST_F(Fades, TransitionEndsWithTheTargetOnTheCurrentPage) {
  switch_to_32bit_color();
  set_window_size_state(XYPair{4, 4});
  std::int32_t a = allocatepage();
  std::int32_t b = allocatepage();
  frame_clear(page_frame(a), 10);
  frame_clear(page_frame(b), 250);
  vpage = a;
  screen_transition(a, b, 50);
  ASSERT_EQ(backend.presents.size(), 3u);
  std::uint32_t mid = backend.presents[0].at(0, 0) & 0xFF;
  EXPECT_GT(mid, 10u);
  EXPECT_LT(mid, 250u);
  EXPECT_EQ(backend.presents[2].at(0, 0) & 0xFF, 250u);
  EXPECT_EQ(rgb_value(page_frame(a)->surf->pixels32()[0]) & 0xFF, 250u);
  // The pages a and b took slots 0 and 1, so an empty slot 2 shows that no temporary page stayed
  // behind.
  EXPECT_EQ(page_frame(2), nullptr);
}

}  // namespace
