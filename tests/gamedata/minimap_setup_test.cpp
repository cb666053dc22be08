// Making minimap generators: the zoom that fits, the mode on each colour
// depth, short tileset lists, and a fresh picture; then the built map run.
#include "gamedata/minimap_setup.h"

#include <gtest/gtest.h>

#include "core/array.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/maplumps.h"
#include "gamedata/masterpal.h"
#include "gamedata/tilemaps.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/uicolors.h"
#include "graphics/golden_util.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/window.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritetypes.h"

namespace {

// The page that the automatic zoom is measured against, at 320 by 200 in 8-bit colour. The scope
// member is constructed before the constructor's body runs, so the page is allocated inside it.
struct MinimapScope {
  MinimapScope() { vpage = allocatepage(320, 200, 8); }
  gdtest::GameScope scope;
};

// Blank layers of one size, each given its own index as its last field.
std::vector<TileMap> layers_of(int count, int w, int h) {
  std::vector<TileMap> layers(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) layers[std::size_t(k)] = TileMap{w, h, std::vector<std::uint8_t>(std::size_t(w * h)), k};
  return layers;
}

TEST(MinimapZoom, FitsThePage) {
  MinimapScope s;
  // The zoom is the smaller of 320 / width and 200 / height, rounded down. 64 by 30 gives min(5,
  // 6) = 5. At 400 by 300 both are 0, so the zoom is held at 1.
  const std::pair<XYPair, int> cases[] = {{{64, 40}, 5}, {{16, 10}, 20}, {{64, 30}, 5}, {{400, 300}, 1}};
  for (auto [size, zoom] : cases) EXPECT_EQ(minimap_zoom_to_fit(size, {0, 0}), zoom) << size.x << "x" << size.y;
  // The second argument is taken off the page first: (320 - 64) / 64 = 4, which is below the 5 the
  // height allows.
  EXPECT_EQ(minimap_zoom_to_fit({64, 40}, {64, 0}), 4);
}

TEST(MinimapConstruct, ModeZeroNeedsThirtyTwoBitColour) {
  MinimapScope s;
  std::vector<TileMap> layers = layers_of(1, 64, 40);
  TilesetData set;
  std::vector<TilesetData*> sets{&set};
  MINIMAPGENERATOR gen8;
  // A zoom of -1 asks for the one that fits. Mode 0 was asked for, but on an 8-bit page the
  // generator turns to method 3.
  minimap_construct(gen8, layers, sets, nullptr, -1, 0);
  EXPECT_EQ(gen8.method, 3);
  EXPECT_EQ(gen8.zoom, 5);
  ASSERT_NE(gen8.output, nullptr);
  EXPECT_EQ(gen8.output->w, 320);
  EXPECT_EQ(gen8.output->h, 200);
  EXPECT_EQ(gen8.output->surf, nullptr);
  EXPECT_EQ(gen8.next_row, 0);
  // The new picture is filled with the background colour before a row is drawn.
  for (int y = 0; y < gen8.output->h; ++y)
    for (int x = 0; x < gen8.output->w; ++x) ASSERT_EQ(gfxtest::pix(gen8.output, x, y), uilook_at(0));

  switch_to_32bit_color();
  if (!using_32bit_color()) GTEST_SKIP() << "no 32-bit colour here";
  MINIMAPGENERATOR gen32;
  // With 32-bit colour mode 0 is kept and the output has a surface. A zoom given by the caller is
  // used as it stands.
  minimap_construct(gen32, layers, sets, nullptr, 2, 0);
  EXPECT_EQ(gen32.method, 0);
  EXPECT_EQ(gen32.zoom, 2);
  ASSERT_NE(gen32.output, nullptr);
  EXPECT_NE(gen32.output->surf, nullptr);
}

TEST(MinimapConstruct, TilesetListsShorterOrLonger) {
  MinimapScope s;
  std::vector<TileMap> three = layers_of(3, 16, 10);
  TilesetData a, b, c, d;
  MINIMAPGENERATOR shortlist;
  // Three layers but two tilesets: the mistake is reported and the generator is left empty, with
  // no pages and no layers.
  minimap_construct(shortlist, three, {&a, &b}, nullptr, -1, 2);
  EXPECT_EQ(shortlist.zoom, 0);
  EXPECT_EQ(shortlist.output, nullptr);
  EXPECT_EQ(shortlist.scratch, nullptr);
  EXPECT_EQ(array_length(shortlist.tilemaps), 0);
  EXPECT_TRUE(s.scope.sink.has(ErrorLevel::BugScreen, "MINIMAPGENERATOR.constructor: tilesets array short"));

  std::vector<TileMap> two = layers_of(2, 16, 10);
  MINIMAPGENERATOR gen;
  // Spare tilesets are dropped, leaving one for each layer. The generator points into the caller's
  // layers and pass map and doesn't copy them, so these must outlive it.
  minimap_construct(gen, two, {&a, &b, &c, &d}, &two[0], -1, 2);
  ASSERT_EQ(array_length(gen.tilesets), 2);
  EXPECT_EQ(gen.tilesets[1], &b);
  EXPECT_EQ(gen.tilemaps[1], &two[1]);
  EXPECT_EQ(gen.passmap, &two[0]);
  EXPECT_EQ(gen.zoom, 20);
  while (!minimap_done(gen)) minimap_run(gen, 5);
}

// The builder's map 0 with its own layers, pass map, tilesets and master
// palette, at zoom 4 by majority colour and by smooth scaling matched to
// the palette.
class MinimapOfTheBuiltMap : public testing::TestWithParam<std::int32_t> {};

TEST_P(MinimapOfTheBuiltMap, MatchesItsPicture) {
  MinimapScope s;
  install_sprite_cache_hooks();
  install_gamedata_hooks();
  init_sprite_type_table();
  ASSERT_EQ(gdtest::build_and_open_game(s.scope.file("g"), gdtest::kOneMapTwoHeroes), "");
  // This only fills the array. The next call gives the palette to the graphics code.
  loadpalette(master(), 0);
  set_master_palette(master());
  std::vector<TileMap> layers;
  ASSERT_TRUE(LoadTilemaps(layers, maplumpname(0, "t")));
  TileMap pass;
  load_tilemap_file(pass, maplumpname(0, "p"));
  // Sized before the loop, because set_ptrs keeps the addresses of the elements and a growing
  // vector would move them.
  std::vector<TilesetData> sets(layers.size());
  std::vector<TilesetData*> set_ptrs;
  for (std::size_t k = 0; k < layers.size(); ++k) {
    // The built game has the one tileset.
    sets[k].graphics = FramePtr(frame_load(12, 0));
    ASSERT_TRUE(sets[k].graphics);
    set_ptrs.push_back(&sets[k]);
  }
  // Declared after the layers, pass map and tilesets, so it is destroyed before the things it
  // points to.
  MINIMAPGENERATOR gen;
  minimap_construct(gen, layers, set_ptrs, &pass, 4, GetParam());
  // The golden picture is chosen by the parameter, so a generator that fell back to another method
  // would be compared with the wrong one.
  ASSERT_EQ(gen.method, GetParam());
  while (!minimap_done(gen)) minimap_run(gen, 5);
  ASSERT_EQ(gen.output->w, 4 * layers[0].width);
  golden::compare_with_golden("minimap_built_mode" + std::to_string(GetParam()), gen.output);
}

INSTANTIATE_TEST_SUITE_P(Modes, MinimapOfTheBuiltMap, testing::Values(2, 3),
                         [](const testing::TestParamInfo<std::int32_t>& p) {
                           return "mode" + std::to_string(p.param);
                         });

}  // namespace
