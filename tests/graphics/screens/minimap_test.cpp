#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/array.h"
#include "graphics/draw/uicolors.h"
#include "graphics/gfx_test_util.h"
#include "graphics/screens/minimap.h"

namespace {

using gfxtest::pix;

// A map of w by h tiles on one layer, every tile showing tileset tile 0,
// whose pixels the test paints; method and zoom as asked.
struct MinimapScope {
  gfxtest::StateScope state;
  TileMap map;
  TilesetData set;
  MINIMAPGENERATOR gen;

  MinimapScope(std::int32_t w, std::int32_t h, std::int32_t zoom, std::int32_t method) {
    map = TileMap{w, h, std::vector<std::uint8_t>(w * h, 0), 0};
    set.graphics = FramePtr(frame_new(20, 20 * kTilesetTiles, 1, true));
    gen.zoom = zoom;
    gen.method = method;
    gen.output = frame_new(w * zoom, h * zoom, 1, true);
    gen.scratch = frame_new(20, 20, 1, true);
    array_new(gen.tilemaps, 0, 1, &type_table_TileMap_ptr);
    array_new(gen.tilesets, 0, 1, &type_table_TilesetData_ptr);
    TileMap* m = &map;
    TilesetData* t = &set;
    array_append(gen.tilemaps, &m);
    array_append(gen.tilesets, &t);
  }
  std::uint8_t* tile() { return set.graphics->image; }
  // A tile whose pixel (x, y) is 1 + (x * 7 + y * 3) % 200: no two
  // neighbours alike.
  void paint_pattern() {
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 20; x++) tile()[y * set.graphics->pitch + x] = std::uint8_t(1 + (x * 7 + y * 3) % 200);
  }
  std::vector<std::uint8_t> output_pixels() const {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < gen.output->h; y++)
      for (int x = 0; x < gen.output->w; x++) out.push_back(pix(gen.output, x, y));
    return out;
  }
};

TEST(LcgFraction, FromZeroFirstGivesTheIncrementOverTwoToThe32) {
  std::uint32_t seed = 0;
  EXPECT_DOUBLE_EQ(lcg_fraction(seed), 12345.0 / 4294967296.0);
  EXPECT_EQ(seed, 12345u);
  // The next step wraps around 32 bits.
  std::uint32_t expected = 12345u * 1103515245u + 12345u;
  EXPECT_DOUBLE_EQ(lcg_fraction(seed), expected / 4294967296.0);
}

// The state before a given one: 0xEEB9EB65 is the multiplier's inverse
// modulo 2^32.
std::uint32_t state_before(std::uint32_t next) { return (next - 12345u) * 0xEEB9EB65u; }

TEST(LcgFraction, StaysBelowOneForTheLargestState) {
  std::uint32_t seed = state_before(0xFFFFFFFFu);
  double f = lcg_fraction(seed);
  EXPECT_EQ(seed, 0xFFFFFFFFu);
  EXPECT_LT(f, 1.0);
  EXPECT_GT(f, 0.9999999);
}

class MinimapAtZoom20 : public testing::TestWithParam<std::int32_t> {};

TEST_P(MinimapAtZoom20, ReproducesTheTilePixelForPixel) {
  MinimapScope s(2, 1, 20, GetParam());
  s.paint_pattern();
  minimap_run(s.gen, 5.0);
  ASSERT_TRUE(minimap_done(s.gen));
  for (int tx = 0; tx < 2; tx++)
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 20; x++)
        ASSERT_EQ(pix(s.gen.output, tx * 20 + x, y), s.tile()[y * 20 + x]) << tx << " " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(SamplingMethods, MinimapAtZoom20, testing::Values(1, 2),
                         [](const testing::TestParamInfo<std::int32_t>& p) {
                           return p.param == 1 ? std::string("Random") : std::string("Majority");
                         });

TEST(MajorityColour, ThreeHundredOfFiveAndAHundredOfNineGiveFive) {
  FramePtr scratch(frame_new(20, 20, 1, true));
  // Nines first in reading order, so that they meet the vote early.
  for (int i = 0; i < 400; i++) scratch->image[i] = i % 4 == 0 ? 9 : 5;
  EXPECT_EQ(majority_colour(0, 0, 1, scratch.get()), 5);
  for (int i = 0; i < 400; i++) scratch->image[i] = i < 100 ? 9 : 5;
  EXPECT_EQ(majority_colour(0, 0, 1, scratch.get()), 5);
}

TEST(MajorityColour, BlocksAreColumnsThenRowsOfTheCoveredSquare) {
  FramePtr scratch(frame_new(20, 20, 1, true));
  // Zoom 3: pixel 1 covers columns and rows 6 to 12 (20 div 3 = 6, 40 div 3 = 13).
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) scratch->image[y * 20 + x] = (x >= 6 && x <= 12 && y >= 6 && y <= 12) ? 4 : 7;
  EXPECT_EQ(majority_colour(1, 1, 3, scratch.get()), 4);
  EXPECT_EQ(majority_colour(0, 0, 3, scratch.get()), 7);
  EXPECT_EQ(majority_colour(2, 2, 3, scratch.get()), 7);
}

// The vote as written out plainly, over the block's pixels in column order.
std::int32_t plain_vote(const std::vector<std::uint8_t>& block) {
  std::int32_t colour[3] = {0, 0, 0}, count[3] = {0, 0, 0}, r = 0;
  for (std::uint8_t v : block) {
    int k = 0;
    while (k < 3 && colour[k] != v) k++;
    if (k < 3) {
      count[k]++;
    } else {
      if (--count[r] < 1) colour[r] = v, count[r] = 1;
      r = (r + 1) % 3;
    }
  }
  int best = 0;
  for (int k = 1; k < 3; k++)
    if (count[k] > count[best]) best = k;
  return colour[best];
}

// Blocks of few colours, uniform ones among them, at every zoom.
TEST(MajorityColour, AgreesWithThePlainVoteOnMixedBlocks) {
  FramePtr scratch(frame_new(20, 20, 1, true));
  std::uint32_t seed = 7;
  for (int round = 0; round < 40; round++) {
    int colours = 1 + round % 4;
    for (int i = 0; i < 400; i++)
      scratch->image[i] = static_cast<std::uint8_t>(round % 5 == 0 ? 3 : lcg_fraction(seed) * colours);
    for (std::int32_t zoom = 1; zoom <= 20; zoom++)
      for (std::int32_t p = 0; p < zoom; p++) {
        std::vector<std::uint8_t> block;
        for (int x = p * 20 / zoom; x < (p * 20 + 20) / zoom; x++)
          for (int y = 0; y < 20 / zoom; y++) block.push_back(scratch->image[y * 20 + x]);
        ASSERT_EQ(majority_colour(p, 0, zoom, scratch.get()), plain_vote(block)) << round << " " << zoom << " " << p;
      }
  }
}

class MinimapAllZero : public testing::TestWithParam<std::int32_t> {};

TEST_P(MinimapAllZero, GivesZeroByEveryMethod) {
  MinimapScope s(1, 1, 5, GetParam());
  // The output starts in another colour so that a pixel left alone shows.
  frame_clear(s.gen.output, 33);
  minimap_run(s.gen, 5.0);
  for (std::uint8_t v : s.output_pixels()) ASSERT_EQ(v, 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, MinimapAllZero, testing::Values(1, 2, 3));

TEST(MinimapRun, ABudgetOfZeroStillDrawsOneRow) {
  MinimapScope s(3, 3, 2, 2);
  std::memset(s.tile(), 6, 400);
  minimap_run(s.gen, 0.0);
  EXPECT_EQ(s.gen.next_row, 1);
  EXPECT_FALSE(minimap_done(s.gen));
  EXPECT_EQ(pix(s.gen.output, 5, 1), 6);
  EXPECT_EQ(pix(s.gen.output, 0, 2), 0);
  Frame* out = minimap_run(s.gen, 0.0);
  EXPECT_EQ(out, s.gen.output);
  EXPECT_EQ(out->refcount, 1);
  EXPECT_EQ(s.gen.next_row, 2);
}

TEST(MinimapRun, OneCallAndSeveralGiveTheSamePicture) {
  for (std::int32_t method : {1, 2}) {
    MinimapScope once(4, 3, 7, method), rows(4, 3, 7, method);
    once.paint_pattern();
    rows.paint_pattern();
    minimap_run(once.gen, 5.0);
    while (!minimap_done(rows.gen)) minimap_run(rows.gen, 0.0);
    EXPECT_EQ(once.output_pixels(), rows.output_pixels()) << method;
    EXPECT_EQ(once.gen.seed, rows.gen.seed);
  }
}

TEST(MinimapRun, AnUpperLayerFirstClearsTheScratchToBackground) {
  MinimapScope s(2, 1, 20, 2);
  s.map.layernum = 1;
  s.map.data = {1, 0};
  std::memset(s.tile(), 3, 400);
  // Tile 1 is colour 3 but for a transparent (0) pixel at its corner.
  std::memset(s.tile() + 400, 3, 400);
  s.tile()[400] = 0;
  minimap_run(s.gen, 5.0);
  EXPECT_EQ(pix(s.gen.output, 0, 0), uilook_at(0));
}

// The square of pixel x of the output's tile column tx at zoom 20: the
// output's rows there, in reading order.
std::vector<std::uint8_t> square_at(const MINIMAPGENERATOR& gen, int tx) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) out.push_back(pix(gen.output, tx * 20 + x, y));
  return out;
}

TEST(MinimapRun, ATileRepaintedBetweenCallsIsReducedAsItLooksNow) {
  MinimapScope s(1, 2, 20, 2);
  s.paint_pattern();
  minimap_run(s.gen, 0.0);
  std::memset(s.tile(), 4, 400);
  minimap_run(s.gen, 0.0);
  ASSERT_TRUE(minimap_done(s.gen));
  EXPECT_EQ(pix(s.gen.output, 3, 0), 1 + 3 * 7);
  for (int y = 20; y < 40; y++)
    for (int x = 0; x < 20; x++) ASSERT_EQ(pix(s.gen.output, x, y), 4) << x << "," << y;
}

// A tile past the end of a short strip draws nothing, so its position shows
// what the scratch frame held: the tile before it, even one seen earlier,
// and across calls.
TEST(MinimapRun, ATileTheStripLacksShowsTheTileBeforeIt) {
  MinimapScope s(5, 2, 20, 2);
  s.set.graphics = FramePtr(frame_new(20, 40, 1, true));
  s.paint_pattern();
  std::memset(s.tile() + 400, 9, 400);
  s.map.data = {0, 1, 0, 0, 0, 5, 0, 1, 0, 5};
  minimap_run(s.gen, 0.0);
  const std::vector<std::uint8_t> pattern(s.tile(), s.tile() + 400), nines(400, 9);
  EXPECT_EQ(std::vector<std::uint8_t>(s.gen.scratch->image, s.gen.scratch->image + 400), pattern);
  minimap_run(s.gen, 0.0);
  EXPECT_EQ(square_at(s.gen, 0), pattern);
  EXPECT_EQ(square_at(s.gen, 1), nines);
  for (int tx = 0; tx < 5; tx++)
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 20; x++)
        ASSERT_EQ(pix(s.gen.output, tx * 20 + x, 20 + y), tx == 2 ? 9 : pattern[y * 20 + x]) << tx;
}

TEST(MinimapRun, AnUpperLayerAloneIsDrawnOverTheBackground) {
  MinimapScope s(2, 1, 20, 2);
  uilook()[0] = 5;
  s.map.layernum = 1;
  s.map.data = {1, 1};
  std::memset(s.tile() + 400, 3, 400);
  s.tile()[400] = 0;
  minimap_run(s.gen, 5.0);
  EXPECT_EQ(pix(s.gen.output, 0, 0), 5);
  EXPECT_EQ(pix(s.gen.output, 20, 0), 5);
  EXPECT_EQ(pix(s.gen.output, 21, 0), 3);
}

// The scratch frame drawn into is the strip's own tile 1: what is drawn
// there changes that tile for the positions after it.
TEST(MinimapRun, AScratchFrameInsideTheStripChangesItsTile) {
  MinimapScope s(3, 1, 20, 2);
  frame_unload(&s.gen.scratch);
  s.gen.scratch = frame_new_view(s.set.graphics.get(), 0, 20, 20, 20);
  s.paint_pattern();
  std::memset(s.tile() + 400, 9, 400);
  s.map.data = {1, 0, 1};
  minimap_run(s.gen, 5.0);
  EXPECT_EQ(square_at(s.gen, 0), std::vector<std::uint8_t>(400, 9));
  EXPECT_EQ(square_at(s.gen, 2), square_at(s.gen, 1));
  EXPECT_NE(square_at(s.gen, 2), square_at(s.gen, 0));
}

// Fractions next to 1 at every zoom, in x (the first draw) and in y (the
// second): never column or row 20.
TEST(RandomSample, NeverReadsPastTheTileAtAnyZoom) {
  FramePtr scratch(frame_new(21, 21, 1, true));
  // The 21st column and row hold a colour the tile itself never has.
  frame_clear(scratch.get(), 1);
  for (int i = 0; i < 21; i++) scratch->image[20 * scratch->pitch + i] = scratch->image[i * scratch->pitch + 20] = 99;
  for (std::int32_t zoom = 1; zoom <= 20; zoom++) {
    float scale = 20.0f / static_cast<float>(zoom);
    for (std::uint32_t near_one : {0xFFFFFFFFu, 0xFFFFFF00u, 0xFFFF0000u}) {
      std::uint32_t x_seed = state_before(near_one);
      std::uint32_t y_seed = state_before(state_before(near_one));
      EXPECT_EQ(random_sample(zoom - 1, 0, scale, x_seed, scratch.get()), 1) << zoom;
      EXPECT_EQ(random_sample(0, zoom - 1, scale, y_seed, scratch.get()), 1) << zoom;
    }
  }
}

}  // namespace
