#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/colormatch.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/palette_tree.h"
#include "graphics/gfx_test_util.h"
#include "graphics/pages/defaultgfx.h"
#include "kit/message_sink.h"

namespace {

std::vector<RGBcolor> as_vector(const RGBcolor* p) { return {p, p + 256}; }
std::vector<RGBcolor> default_palette() {
  std::vector<RGBcolor> v(256);
  load_default_master_palette(v.data());
  return v;
}

TEST(DefaultPalette, SpotValues) {
  std::vector<RGBcolor> pal = default_palette();
  struct Spot {
    int index;
    std::uint32_t rgb;
  } spots[] = {{0, 0x000000}, {1, 0x232222}, {15, 0xFA7D53}, {16, 0x0D0F0D}, {100, 0x5E4600},
               {137, 0xE4848C}, {208, 0xE6E0E8}, {239, 0xFCF7E2}, {240, 0xFFFFFF}, {241, 0x000000},
               {247, 0x076DFF}, {255, 0xEEF9FF}};
  for (const Spot& s : spots) EXPECT_EQ(rgb_value(pal[s.index]), s.rgb) << s.index;
  for (int i = 0; i < 256; i++) EXPECT_EQ(pal[i].a, 0) << i;
  // Entry +0 of rows 16 to 240 is a grey ramp that only gets lighter.
  for (int row = 32; row <= 240; row += 16) {
    auto sum = [&](int i) { return pal[i].r + pal[i].g + pal[i].b; };
    EXPECT_GT(sum(row), sum(row - 16)) << row;
  }
}

TEST(DefaultPalette, ColourTreeFindsEveryEntry) {
  std::vector<RGBcolor> pal = default_palette();
  GifPaletteTree* tree = new_palette_tree(pal.data(), 8, 1);
  ASSERT_NE(tree, nullptr);
  for (int i = 1; i < 256; i++) {
    std::int32_t found = palette_tree_nearest(tree, pal[i]);
    // Black stands at 0 and 241; 0 is never answered.
    EXPECT_EQ(found, i) << i;
  }
  free_palette_tree(tree);
}

std::vector<std::string> g_calls;
void record_uicolors(const RGBcolor* palette) {
  g_calls.push_back("uicolors " + std::to_string(rgb_value(palette[240])) + " master " +
                    std::to_string(rgb_value(library_master_palette()[240])));
}
void record_font() { g_calls.push_back("font"); }
void record_textcolor(std::int32_t fg, std::int32_t bg) {
  g_calls.push_back("textcolor " + std::to_string(fg) + "," + std::to_string(bg));
}
std::int32_t fake_uilook(std::int32_t index) { return index == 13 ? 77 : -1; }

TEST(DefaultGraphics, StartUpInstallsTheDefaultPalette) {
  gfxtest::StateScope scope;
  DefaultGraphicsHooks h;
  h.default_uicolors = record_uicolors;
  h.default_font = record_font;
  h.textcolor = record_textcolor;
  set_default_graphics_hooks(h);
  GraphicsHooks g = graphics_hooks();
  g.uilook = fake_uilook;
  set_graphics_hooks(g);
  std::fill_n(library_master_palette(), 256, RGBcolor{0x55, 0x55, 0x55, 0x55});
  std::fill_n(screen_palette(), 256, RGBcolor{0x55, 0x55, 0x55, 0x55});
  set_screen_palette_changed(false);
  flat_colour_state().shows_palette = false;
  g_calls.clear();

  init_default_graphics();

  std::vector<RGBcolor> want = default_palette();
  EXPECT_EQ(as_vector(palette_hooks().game_master_palette()), want);
  EXPECT_EQ(as_vector(library_master_palette()), want);
  EXPECT_EQ(as_vector(screen_palette()), want);
  EXPECT_TRUE(screen_palette_changed());
  EXPECT_TRUE(flat_colour_state().shows_palette);
  EXPECT_EQ(rgb_value(library_master_palette()[240]), 0xFFFFFFu);
  EXPECT_EQ(rgb_value(library_master_palette()[0]), 0u);
  EXPECT_EQ(rgb_value(library_master_palette()[241]), 0u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"uicolors 16777215 master 16777215", "font", "textcolor 77,0"}));

  // The lookup was rebuilt over it: black is 241, never 0, and every
  // entry's colour finds an entry of that colour.
  EXPECT_EQ(rgb_to_master_index(0, 0, 0), 241);
  EXPECT_EQ(rgb_to_master_index(255, 255, 255), 240);
  for (int i = 1; i < 256; i++) EXPECT_EQ(rgb_to_master_index(want[i].r, want[i].g, want[i].b), i) << i;
  for (int r = 0; r < 256; r += 15)
    for (int g2 = 0; g2 < 256; g2 += 15)
      for (int b = 0; b < 256; b += 15) ASSERT_NE(rgb_to_master_index(r, g2, b), 0);
}

std::vector<RGBcolor> g_handed;
void record_set_screen_palette(const RGBcolor* palette) { g_handed.assign(palette, palette + 256); }

TEST(MasterPalette, SetGoesThroughSetScreenPalette) {
  gfxtest::StateScope scope;
  RGBcolor pal[256];
  for (int i = 0; i < 256; i++) pal[i] = RGBcolor{std::uint8_t(i), 0, std::uint8_t(255 - i), 0};
  pal[0] = RGBcolor{};
  set_master_palette(pal);
  EXPECT_EQ(as_vector(library_master_palette()), as_vector(pal));
  EXPECT_EQ(as_vector(screen_palette()), as_vector(pal));
  // The lookup and its colour cache follow the new colours.
  EXPECT_EQ(rgb_to_master_index(200, 0, 55), 55);
  EXPECT_EQ(rgb_to_master_index_cached(RGBcolor{55, 0, 200, 0}), rgb_to_master_index(203, 1, 51));

  // The screen palette itself may be handed in.
  for (int i = 0; i < 256; i++) screen_palette()[i] = RGBcolor{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
  set_master_palette(screen_palette());
  EXPECT_EQ(library_master_palette()[9].g, 9);

  PaletteHooks h;
  h.set_screen_palette = record_set_screen_palette;
  set_palette_hooks(h);
  set_screen_palette_changed(false);
  flat_colour_state().shows_palette = false;
  set_master_palette(pal);
  EXPECT_EQ(g_handed, as_vector(pal));
  EXPECT_EQ(library_master_palette()[9].g, 9);  // the hook's work, not done twice
  EXPECT_EQ(as_vector(screen_palette()), as_vector(pal));
  EXPECT_TRUE(screen_palette_changed());
  EXPECT_TRUE(flat_colour_state().shows_palette);

  testkit::MessageSinkScope sink;
  set_master_palette(nullptr);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"set_master_palette null ptr"}));
}

}  // namespace
