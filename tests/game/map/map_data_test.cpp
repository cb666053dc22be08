/*
 * Tests the global map state: its start values, the resets that bring them back, the layer count,
 * and the checks a script command makes on layers and positions. The fixture resets the state
 * before and after each test, since it outlives them. Two helpers work as a pair:
 * change_everything() moves the state away from its start and expect_start_values() checks that a
 * reset brought it back. A value added to the map data needs a line in both, or the reset tests
 * pass without looking at it.
 */
#include "script/run_test_util.h"
#include "game/map/map_data.h"

#include <gtest/gtest.h>

#include "game/game_floor.h"
#include "game/game_state.h"
#include "kit/state.h"

namespace {

class MapData : public ::testing::Test {
 protected:
  MapData() {
    testkit::reset_through_core();
    reset_game_floor_state();
  }
  ~MapData() override { reset_game_floor_state(); }
};

void expect_start_values() {
  EXPECT_EQ(current_map(), 0);
  EXPECT_EQ(last_map(), -1);
  EXPECT_FALSE(same_map());
  EXPECT_EQ(map_name(), "");
  EXPECT_FALSE(won_battle());
  EXPECT_EQ(song_before_battle(), -1);
  for (const Door& d : map_doors()) EXPECT_FALSE(d.in_use);
  EXPECT_TRUE(pass_map().data.empty());
  EXPECT_TRUE(foe_map().data.empty());
  EXPECT_EQ(zone_map().width, 0);
  EXPECT_EQ(map_size(), (XYPair{0, 0}));
  for (std::int32_t i = 0; i < 16; i++) {
    EXPECT_EQ(map_tileset(i).tileset, -1) << i;
    EXPECT_EQ(map_tileset(i).data.graphics, nullptr) << i;
  }
  for (std::int32_t p = 0; p < kMapPartCount; p++) {
    const MapReloadState& r = map_reload_state(MapPart(p));
    // The NPC instances are the one part whose reload mode starts at -1; the other parts start at
    // 1.
    EXPECT_EQ(r.mode, MapPart(p) == MapPart::npcl ? -1 : 1) << p;
    EXPECT_FALSE(r.dirty) << p;
    EXPECT_FALSE(r.changed) << p;
    EXPECT_EQ(r.hash, 0u) << p;
  }
}

void change_everything() {
  current_map() = 3;
  last_map() = 2;
  same_map() = true;
  map_name() = "Cave";
  won_battle() = true;
  song_before_battle() = 4;
  map_doors()[5].in_use = true;
  pass_map().data.assign(6, 1);
  foe_map().data.assign(6, 2);
  zone_map().width = 3;
  map_size() = {3, 2};
  // The last of the sixteen records is changed, so a reset that stops short of the end is caught.
  map_tileset(15).tileset = 9;
  map_tileset(15).data.anim_state[1].step = 5;
  for (std::int32_t p = 0; p < kMapPartCount; p++) {
    MapReloadState& r = map_reload_state(MapPart(p));
    r = {7, true, true, 99};
  }
}

TEST_F(MapData, AResetGivesEveryPartItsStartValue) {
  // Checked before the change too, so that a failure after the reset cannot come from a bad start.
  expect_start_values();
  change_everything();
  reset_map_data();
  expect_start_values();
  // expect_start_values() does not look at the animation state, so the step set by
  // change_everything() is checked here.
  EXPECT_EQ(map_tileset(15).data.anim_state[1].step, 0);
}

TEST_F(MapData, TheFloorsResetResetsTheMapData) {
  change_everything();
  reset_game_floor_state();
  expect_start_values();
}

// redim takes the last index, not a count: -1 leaves no layer, 0 leaves one and 2 leaves three.
TEST_F(MapData, TheLayerCountFollowsTheLayersInMemory) {
  map_tiles().redim(0, -1);
  EXPECT_EQ(map_layer_count(), 0);
  map_tiles().redim(0, 2);
  EXPECT_EQ(map_layer_count(), 3);
  map_tiles().redim(0, 0);
  EXPECT_EQ(map_layer_count(), 1);
}

// Valid numbers end one below the size: layers 0..2 of three, positions 0..15 by 0..9 on a 16*10
// map. The good rows sit on these edges and the bad ones one step outside.
TEST_F(MapData, LayersAndPositionsForACommandLieInsideTheMap) {
  scripttest::RunScope run;
  map_tiles().redim(0, 2);
  map_size() = XYPair{16, 10};
  struct Case {
    int a, b;
    bool good;
    int level;
    const char* message;
  } layers[] = {
      {0, 0, true, 0, nullptr},
      {2, 0, true, 0, nullptr},
      {3, 0, false, 4, "(no command): invalid map layer 3 -- last map layer is 2"},
      {-1, 0, false, 2, "(no command): invalid map layer -1 -- last map layer is 2"},
  },
    positions[] = {
        {0, 0, true, 0, nullptr},
        {15, 9, true, 0, nullptr},
        {16, 0, false, 5, "(no command): invalid map position 16,0 -- map is 16*10 tiles"},
        {0, 10, false, 5, "(no command): invalid map position 0,10 -- map is 16*10 tiles"},
        {-1, -2147483647 - 1, false, 5, "(no command): invalid map position -1,-2147483648 -- map is 16*10 tiles"},
    };
  for (const Case& c : layers) {
    run.sink.clear();
    EXPECT_EQ(valid_map_layer(c.a, c.level), c.good) << c.a;
    EXPECT_EQ(run.scripterr_count(), c.good ? 0 : 1) << c.a;
    if (!c.good) {
      EXPECT_EQ(run.reported(c.level, c.message), 1) << c.a;
    }
  }
  run.sink.clear();
  // Level 0 asks quietly: the layer is still refused, but no message is sent.
  EXPECT_FALSE(valid_map_layer(7, 0));
  EXPECT_TRUE(run.sink.empty());
  for (const Case& c : positions) {
    run.sink.clear();
    EXPECT_EQ(valid_map_position(c.a, c.b), c.good) << c.a << "," << c.b;
    EXPECT_EQ(run.scripterr_count(), c.good ? 0 : 1) << c.a;
    if (!c.good) {
      EXPECT_EQ(run.reported(c.level, c.message), 1) << c.a;
    }
  }
}

}  // namespace
