// Making minimap generators: the zoom that fits, the mode on each colour
// depth, short tileset lists, and a fresh picture; then the built map run.
#include "gamedata/minimap_setup.h"

#include <gtest/gtest.h>

#include "core/array.h"
#include "gamedata/gamedata_test_util.h"
#include "graphics/pages.h"
#include "graphics/uicolors.h"
#include "graphics/window.h"

namespace {

struct MinimapScope {
  MinimapScope() { vpage = allocatepage(320, 200, 8); }
  gdtest::GameScope scope;
};

std::vector<TileMap> layers_of(int count, int w, int h) {
  std::vector<TileMap> layers(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) layers[std::size_t(k)] = TileMap{w, h, std::vector<std::uint8_t>(std::size_t(w * h)), k};
  return layers;
}

TEST(MinimapZoom, FitsThePage) {
  MinimapScope s;
  const std::pair<XYPair, int> cases[] = {{{64, 40}, 5}, {{16, 10}, 20}, {{64, 30}, 5}, {{400, 300}, 1}};
  for (auto [size, zoom] : cases) EXPECT_EQ(minimap_zoom_to_fit(size, {0, 0}), zoom) << size.x << "x" << size.y;
  EXPECT_EQ(minimap_zoom_to_fit({64, 40}, {64, 0}), 4);
}

TEST(MinimapConstruct, ModeZeroNeedsThirtyTwoBitColour) {
  MinimapScope s;
  std::vector<TileMap> layers = layers_of(1, 64, 40);
  TilesetData set;
  std::vector<TilesetData*> sets{&set};
  MINIMAPGENERATOR gen8;
  minimap_construct(gen8, layers, sets, nullptr, -1, 0);
  EXPECT_EQ(gen8.method, 3);
  EXPECT_EQ(gen8.zoom, 5);
  ASSERT_NE(gen8.output, nullptr);
  EXPECT_EQ(gen8.output->w, 320);
  EXPECT_EQ(gen8.output->h, 200);
  EXPECT_EQ(gen8.output->surf, nullptr);
  EXPECT_EQ(gen8.next_row, 0);
  for (int y = 0; y < gen8.output->h; ++y)
    for (int x = 0; x < gen8.output->w; ++x) ASSERT_EQ(gfxtest::pix(gen8.output, x, y), uilook_at(0));

  switch_to_32bit_color();
  if (!using_32bit_color()) GTEST_SKIP() << "no 32-bit colour here";
  MINIMAPGENERATOR gen32;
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
  minimap_construct(shortlist, three, {&a, &b}, nullptr, -1, 2);
  EXPECT_EQ(shortlist.zoom, 0);
  EXPECT_EQ(shortlist.output, nullptr);
  EXPECT_EQ(shortlist.scratch, nullptr);
  EXPECT_EQ(array_length(shortlist.tilemaps), 0);
  EXPECT_TRUE(s.scope.sink.has(ErrorLevel::BugScreen, "MINIMAPGENERATOR.constructor: tilesets array short"));

  std::vector<TileMap> two = layers_of(2, 16, 10);
  MINIMAPGENERATOR gen;
  minimap_construct(gen, two, {&a, &b, &c, &d}, &two[0], -1, 2);
  ASSERT_EQ(array_length(gen.tilesets), 2);
  EXPECT_EQ(gen.tilesets[1], &b);
  EXPECT_EQ(gen.tilemaps[1], &two[1]);
  EXPECT_EQ(gen.passmap, &two[0]);
  EXPECT_EQ(gen.zoom, 20);
  while (!minimap_done(gen)) minimap_run(gen, 5);
}

}  // namespace
