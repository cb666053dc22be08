/*
 * Checks the path from a map's tile numbers to pixels: reading and writing blocks, choosing the
 * tile to draw at a position, cutting a page into a tile strip, and drawing stacked layers. Strips
 * whose tile n is filled with colour n + 1 let a single pixel tell which tile was drawn. Tests
 * that change the map edge, the hooks or the once-only reports open a state scope first, and a
 * message sink catches the reports they expect. The last tests cover the array element types for
 * map and tileset pointers and the names of the transitions.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/array.h"
#include "graphics/draw/framedraw.h"
#include "graphics/gfx_test_util.h"
#include "graphics/tiles/tile_animation.h"
#include "graphics/tiles/tilemap.h"
#include "kit/message_sink.h"

namespace {

using gfxtest::pix;
using testkit::MessageSinkScope;

// Takes the layer number before the bytes, while the record itself stores it after them.
TileMap layer(std::int32_t w, std::int32_t h, std::int32_t layernum, std::vector<std::uint8_t> bytes) {
  return TileMap{w, h, std::move(bytes), layernum};
}

// A strip of `tiles` tiles, tile n solid colour n + 1 but for a transparent
// top-left pixel.
FramePtr numbered_strip(int tiles) {
  // Tile n starts at byte n * 400, which holds only while a row takes exactly 20 bytes, with no
  // padding between rows. The colour n + 1 must fit a byte, as it does for the 160 tiles used
  // here.
  FramePtr strip(frame_new(20, 20 * tiles, 1));
  for (int n = 0; n < tiles; n++) {
    std::memset(strip->image + n * 400, n + 1, 400);
    strip->image[n * 400] = 0;
  }
  return strip;
}

TEST(Readblock, OutsideGivesTheDefaultOrZeroReportedOncePerText) {
  gfxtest::StateScope scope;
  MessageSinkScope sink;
  TileMap map = layer(3, 2, 0, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(readblock(&map, 2, 1), 6);
  // A default passed by the caller makes an outside read an ordinary answer, so nothing is
  // reported; without one the result is 0 and a report.
  EXPECT_EQ(readblock(&map, 3, 0, 77), 77);
  EXPECT_TRUE(sink.empty());
  // Three equal calls leave a single message, because the text is the same; the next call differs
  // in its coordinates and so gets its own.
  for (int i = 0; i < 3; i++) EXPECT_EQ(readblock(&map, 3, 0), 0);
  EXPECT_EQ(readblock(&map, 0, -1), 0);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "illegal readblock call 3 0"},
                                 {ErrorLevel::BugScreen, "illegal readblock call 0 -1"},
                             }));
}

TEST(Readblock, WriteblockStoresTheLowByteInsideAndNothingOutside) {
  gfxtest::StateScope scope;
  MessageSinkScope sink;
  TileMap map = layer(3, 2, 0, {1, 2, 3, 4, 5, 6});
  // 0x1FF keeps only its low byte, 255, and lands at index 1 * 3 + 1 = 4.
  writeblock(&map, 1, 1, 0x1FF);
  writeblock(&map, -1, 0, 9);
  writeblock(&map, 0, 2, 9);
  EXPECT_EQ(map.data, (std::vector<std::uint8_t>{1, 2, 3, 4, 255, 6}));
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"illegal writeblock call -1 0 9", "illegal writeblock call 0 2 9"}));
}

TEST(Readblock, ALayerShorterThanItsSizeIsNeverReadPastItsBytes) {
  gfxtest::StateScope scope;
  MessageSinkScope sink;
  // The size promises 6 bytes but only 3 are there. Position (0, 1) is index 3, the first one past
  // the data, so it counts as outside although it lies within the width and height.
  TileMap map = layer(3, 2, 0, {1, 2, 3});
  EXPECT_EQ(readblock(&map, 0, 1, -5), -5);
  writeblock(&map, 2, 1, 9);
  EXPECT_EQ(map.data.size(), 3u);
}

// Layer tiles (3 by 2): bytes 1-6 on layer 0, layer 1 the same with a 0 at
// (1, 0). The pass map is 2 by 2 with the overhead bit at (0, 0) and (0, 1).
struct CalcCase {
  // An edge of -1 wraps the map and other values name the tile shown outside it. An expected value
  // of -1 means that nothing is drawn.
  const char* what;
  std::int32_t edge;
  std::int32_t layernum;
  std::int32_t x, y, overheadmode;
  std::int32_t expected;
};

class Calcblock : public testing::TestWithParam<CalcCase> {};

TEST_P(Calcblock, GivesTheTileToDraw) {
  const CalcCase& c = GetParam();
  gfxtest::StateScope scope;
  MessageSinkScope sink;
  set_map_edge_tile(c.edge);
  // Only the byte at (1, 0) depends on the layer: 0 above the bottom layer, where tile 0 counts as
  // empty.
  TileMap map = layer(3, 2, c.layernum, {1, std::uint8_t(c.layernum ? 0 : 2), 3, 4, 5, 6});
  TileMap pass = layer(2, 2, 0, {128, 0, 129, 1});
  EXPECT_EQ(calcblock(&map, c.x, c.y, c.overheadmode, &pass), c.expected);
  // The streamed text is evaluated only when the check fails, so front() is reached only with a
  // message in the sink.
  EXPECT_TRUE(sink.empty()) << sink.texts().front();
}

// Wrapping is a modulo that stays non-negative: x = -3001 on width 3 gives 2, y = 2000001 on
// height 2 gives 1, and (2, 1) holds 6. Overhead mode 1 keeps the tiles without the overhead bit
// and mode 2 those with it. A column past the narrower pass map counts as not overhead, so mode 1
// keeps it and mode 2 drops it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Calcblock,
    testing::Values(CalcCase{"wrap_to_the_far_corner", -1, 0, -1, -1, 0, 6},
                    CalcCase{"wrap_from_far_away", -1, 0, -3001, 2000001, 0, 6},
                    CalcCase{"wrap_past_the_right", -1, 0, 4, 2, 0, 2},
                    CalcCase{"edge_tile_on_layer_0", 5, 0, -1, 0, 0, 5},
                    CalcCase{"edge_tile_below_the_map", 5, 0, 0, 2, 1, 5},
                    CalcCase{"no_edge_on_layer_1", 5, 1, 3, 0, 0, -1},
                    CalcCase{"no_edge_in_overhead_mode_2", 5, 0, -1, 0, 2, -1},
                    CalcCase{"tile_0_on_layer_0", 0, 0, 1, 0, 0, 2},
                    CalcCase{"tile_0_above_layer_0", 0, 1, 1, 0, 0, -1},
                    CalcCase{"mode_1_drops_overhead", 0, 0, 0, 0, 1, -1},
                    CalcCase{"mode_1_keeps_plain", 0, 0, 1, 0, 1, 2},
                    CalcCase{"mode_2_keeps_overhead", 0, 0, 0, 1, 2, 4},
                    CalcCase{"mode_2_drops_plain", 0, 0, 1, 1, 2, -1},
                    CalcCase{"mode_1_keeps_past_the_pass_map", 0, 0, 2, 0, 1, 3},
                    CalcCase{"mode_2_drops_past_the_pass_map", 0, 0, 2, 1, 2, -1}),
    [](const testing::TestParamInfo<CalcCase>& param) { return std::string(param.param.what); });

TEST(CalcblockRefusals, OverheadWithoutPassMapAndEmptyLayersAreReported) {
  gfxtest::StateScope scope;
  MessageSinkScope sink;
  TileMap map = layer(3, 2, 0, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(calcblock(&map, 0, 0, 1, nullptr), -1);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "calcblock: overheadmode but passmap ptr is NULL"));
  // Wrapping an empty layer would never end; without wrapping it has no
  // inside either.
  set_map_edge_tile(-1);
  TileMap empty = layer(0, 4, 0, {});
  // Drops the pass map report, so that the last check sees only what the empty layer caused.
  sink.clear();
  EXPECT_EQ(calcblock(&empty, 7, 1, 0, nullptr), -1);
  set_map_edge_tile(5);
  EXPECT_EQ(calcblock(&empty, 7, 1, 0, nullptr), -1);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"calcblock: empty tile map 0*4"});
}

struct TristateCase {
  std::int32_t mode;
  bool wrap_in_default_mode;
  std::int32_t expected;  // the edge tile was 33 before
};

TEST(MapEdge, ApplyTristateSetting) {
  // Mode 0 follows the default flag, 1 wraps, 2 takes the setting's own tile 7, and other modes
  // leave the 33 in place.
  const TristateCase cases[] = {{0, true, -1}, {0, false, 7}, {1, false, -1}, {1, true, -1},
                                {2, true, 7},  {2, false, 7}, {3, true, 33},  {-1, false, 33}};
  for (const TristateCase& c : cases) {
    gfxtest::StateScope scope;
    // Expecting 0 at the start of each round relies on the scope having undone the edge that the
    // round before it set.
    EXPECT_EQ(map_edge_tile(), 0);
    set_map_edge_tile(33);
    apply_tristate_setting(TristateSetting{c.mode, 7}, c.wrap_in_default_mode);
    EXPECT_EQ(map_edge_tile(), c.expected) << "mode " << c.mode << " wrap " << c.wrap_in_default_mode;
  }
}

TEST(TilesetStrip, TilesOfAPageGoOneUnderAnother) {
  gfxtest::StateScope scope;
  // The page holds 16 columns by 10 rows of 20-pixel tiles, 160 in all, so the strip is 160 * 20 =
  // 3200 high. Neighbouring pixels differ by 7 across and 3 down, modulo 251, so a copy shifted by
  // one pixel would fail.
  FramePtr page(frame_new(320, 200));
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) page->image[y * page->pitch + x] = std::uint8_t((x * 7 + y * 3) % 251);
  FramePtr strip(MXS_FRAME_TO_TILESET(page.get()));
  // Stops the test here on failure, because the lines below look into the strip.
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->w, 20);
  EXPECT_EQ(strip->h, 3200);
  // Tile 17: column 1, row 1 of the page; tile 159 the page's last.
  for (auto [tile, px, py] : {std::tuple{17, 20, 20}, std::tuple{0, 0, 0}, std::tuple{159, 300, 180}})
    for (int r = 0; r < 20; r++)
      for (int c = 0; c < 20; c++)
        ASSERT_EQ(pix(strip.get(), c, tile * 20 + r), pix(page.get(), px + c, py + r)) << tile << " " << c << "," << r;
}

TEST(TilesetStrip, APageWithoutImageIsReported) {
  gfxtest::StateScope scope;
  MessageSinkScope sink;
  // The last argument asks for a frame record without pixels. It gives the same report as a null
  // page, and here equal texts are both kept.
  FramePtr page(frame_new(320, 200, 1, false, false, false, true));
  EXPECT_EQ(MXS_FRAME_TO_TILESET(page.get()), nullptr);
  EXPECT_EQ(MXS_FRAME_TO_TILESET(nullptr), nullptr);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>(
                                 2, {ErrorLevel::ErrorLine, "MXS_FRAME_TO_TILESET:  NULL Frame.image"})));
}

// Three layers of 2 by 1 tiles over a numbered strip.
struct LayersScope : gfxtest::StateScope {
  // The vectors below hold pointers into these two arrays, so the records must stay in place for
  // as long as the vectors are used.
  TileMap maps[3];
  TilesetData sets[3];
  TileMap** map_vec = nullptr;
  TilesetData** set_vec = nullptr;
  // Just one tile in size, so each draw replaces the picture of the one before.
  FramePtr dest{frame_new(20, 20, 1, true)};
  LayersScope(std::vector<std::uint8_t> l0, std::vector<std::uint8_t> l1, std::vector<std::uint8_t> l2) {
    const std::vector<std::uint8_t>* bytes[3] = {&l0, &l1, &l2};
    array_new(reinterpret_cast<array_t&>(map_vec), 0, 3, &type_table_TileMap_ptr);
    array_new(reinterpret_cast<array_t&>(set_vec), 0, 3, &type_table_TilesetData_ptr);
    for (int i = 0; i < 3; i++) {
      maps[i] = layer(2, 1, i, *bytes[i]);
      sets[i].graphics = numbered_strip(160);
      // The arrays want the address of an element, so each pointer gets a local variable of its
      // own to be copied from.
      TileMap* m = &maps[i];
      TilesetData* t = &sets[i];
      array_append(reinterpret_cast<array_t&>(map_vec), &m);
      array_append(reinterpret_cast<array_t&>(set_vec), &t);
    }
  }
  // Frees only the two vectors; the maps and tilesets are members and are destroyed after this
  // body has run.
  ~LayersScope() {
    array_free(reinterpret_cast<array_t&>(map_vec));
    array_free(reinterpret_cast<array_t&>(set_vec));
  }
  void draw(std::int32_t x, const TileMap* pass = nullptr) {
    DRAW_LAYERS_AT_TILE(dest.get(), map_vec, set_vec, x, 0, pass);
  }
};

TEST(DrawLayersAtTile, UpperLayersDrawOverTheBottomOneWithColour0Clear) {
  LayersScope s({3, 4}, {0, 9}, {10, 0});
  // Colour 200 occurs in none of the tiles used, so a corner that reads 0 was written by the
  // opaque bottom layer and is not merely untouched.
  frame_clear(s.dest.get(), 200);
  s.draw(0);
  // Layer 0's tile 3 drawn opaque (its corner 0 shows), layer 1's tile 0 not
  // drawn, layer 2's tile 10 over it with its corner clear.
  EXPECT_EQ(pix(s.dest.get(), 0, 0), 0);
  EXPECT_EQ(pix(s.dest.get(), 5, 5), 11);
  s.draw(1);
  // Here tile 9 of layer 1 lies over tile 4, its clear corner showing the 0 below, and layer 2
  // holds tile 0 and adds nothing.
  EXPECT_EQ(pix(s.dest.get(), 0, 0), 0);
  EXPECT_EQ(pix(s.dest.get(), 19, 19), 10);
}

TEST(DrawLayersAtTile, AnimatedTilesFollowTheirTilesetsPatterns) {
  // Tile 209 belongs to pattern 1, which starts at 208, and tile 170 to pattern 0.
  LayersScope s({209, 170}, {0, 0}, {0, 0});
  // Pattern 1 starts at tile 30 and has moved 10 on: 209 + 40 - 48 = 201,
  // mod 160 gives tile 41. Pattern 0: 170 - 16 mod 160 = 154.
  s.sets[0].anim_patterns[20] = 30;
  s.sets[0].anim_state[1].offset = 10;
  s.sets[0].anim_state[0].offset = -16;
  s.draw(0);
  EXPECT_EQ(pix(s.dest.get(), 3, 3), 42);
  s.draw(1);
  EXPECT_EQ(pix(s.dest.get(), 3, 3), 155);
}

TEST(DrawLayersAtTile, NoLayerAboveAnOverheadTile) {
  LayersScope s({3, 3}, {5, 5}, {7, 7});
  // 128 is the overhead bit alone and 127 every other bit, so only the first column stops at layer
  // 0 (tile 3, colour 4); the second reaches layer 2 (tile 7, colour 8).
  TileMap pass = layer(2, 1, 0, {128, 127});
  s.draw(0, &pass);
  EXPECT_EQ(pix(s.dest.get(), 5, 5), 4);
  s.draw(1, &pass);
  EXPECT_EQ(pix(s.dest.get(), 5, 5), 8);
}

TEST(DrawLayersAtTile, MismatchedVectorsDrawNothing) {
  LayersScope s({3, 3}, {5, 5}, {7, 7});
  MessageSinkScope sink;
  // Three maps now face two tilesets, and even the layers that still have a partner are not drawn.
  array_resize(reinterpret_cast<array_t&>(s.set_vec), 2);
  s.draw(0);
  EXPECT_EQ(pix(s.dest.get(), 5, 5), 0);
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{{ErrorLevel::BugScreen, "DRAW_LAYERS_AT_TILE: mismatched vectors"}}));
}

TEST(TileHooks, DrawmapDrawsARealLayerThroughTheInstalledHooks) {
  gfxtest::StateScope scope;
  FramePtr page(frame_new(40, 20, 1, true));
  // A lambda without captures can't reach the local page, so a static pointer carries it.
  static Frame* s_page;
  s_page = page.get();
  // Starting from the present hooks and changing one field keeps the others as they were.
  GraphicsHooks g = graphics_hooks();
  g.page_frame = [](std::int32_t) { return s_page; };
  set_graphics_hooks(g);
  install_tilemap_hooks();
  TileMap map = layer(2, 1, 0, {161, 2});
  TilesetData set;
  set.graphics = numbered_strip(160);
  set.anim_patterns[0] = 4;
  set.anim_state[0].offset = 16;
  drawmap(&map, 0, 0, &set, 0, false, 0, nullptr, 0, -1, false, nullptr);
  EXPECT_EQ(pix(page.get(), 5, 5), 22);  // tile (161 + 4 + 16) mod 160
  EXPECT_EQ(pix(page.get(), 25, 5), 3);
}

TEST(TileElementTypes, HoldPointersAndOwnNothing) {
  // Both types get TileMap pointers, which works because only the pointer values are stored,
  // copied and compared.
  for (const TypeTable* type : {&type_table_TileMap_ptr, &type_table_TilesetData_ptr}) {
    TileMap a, b;
    void* vec = nullptr;
    array_new(vec, 0, 2, type);
    for (TileMap* m : {&a, &b}) array_append(vec, &m);
    TileMap* want = &b;
    // The two records have equal contents, so finding index 1 and not 0 shows that addresses are
    // compared.
    EXPECT_EQ(array_find(vec, &want), 1);
    void* copy = nullptr;
    array_assign(copy, vec);
    EXPECT_EQ(*static_cast<TileMap**>(array_index(copy, 0)), &a);
    // Freeing the vectors must leave the records (on the stack) alone.
    array_free(copy);
    array_free(vec);
  }
  EXPECT_STREQ(type_table_TileMap_ptr.name, "TileMap ptr");
  EXPECT_STREQ(type_table_TilesetData_ptr.name, "TilesetData ptr");
}

TEST(TransitionName, NamesTheEighteenStylesAndMarksOthersInvalid) {
  EXPECT_EQ(transition_name(0), "Random scatter");
  EXPECT_EQ(transition_name(11), "Shrink to Center");
  EXPECT_EQ(transition_name(17), "Blip");
  // 17 is the last valid style and 18 the first number past the end.
  EXPECT_EQ(transition_name(18), "18 Invalid!");
  EXPECT_EQ(transition_name(-1), "-1 Invalid!");
}

}  // namespace
