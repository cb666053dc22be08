// The world's floor as a whole: what start-up fills for the floors below
// and the loop, and the new game's interim reset.
#include "game/game_floor.h"

#include <gtest/gtest.h>

#include <string>

#include "core/filesys.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/party/party.h"
#include "game/pathing/hero_pathing.h"
#include "game/timers/script_timers.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "kit/fixtures.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "script/run_hooks.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

class GameFloor : public ::testing::Test {
 protected:
  GameFloor() {
    testkit::reset_through_core();
    reset_game_floor_state();
  }
  ~GameFloor() override { reset_game_floor_state(); }
};

bool pathing_rank_2(std::int32_t rank) { return rank == 2; }

TEST_F(GameFloor, TheScriptsAskTheWorldAboutTheMapAndTheWalk) {
  install_game_hooks();
  current_map() = 5;
  dim_gmap(40);
  gmap()[15] = 12;
  hero_motion()[1].xgo = -3;
  WorldSeams s = world_seams();
  s.hero_is_pathfinding = pathing_rank_2;
  set_world_seams(s);
  const ScriptRunHooks& run = script_run_hooks();
  EXPECT_EQ(run.current_map(), 5);
  EXPECT_EQ(run.map_onkey_script(), 12);
  EXPECT_FALSE(run.hero_walking(0));
  EXPECT_TRUE(run.hero_walking(1));  // still to go
  EXPECT_TRUE(run.hero_walking(2));  // on a path
  EXPECT_FALSE(run.hero_walking(3));
  EXPECT_FALSE(run.hero_walking(4));  // no such rank
  EXPECT_FALSE(run.hero_walking(-1));
  // The reset takes the answers out again.
  reset_game_floor_state();
  current_map() = 5;
  EXPECT_EQ(script_run_hooks().current_map(), 0);
}

TEST_F(GameFloor, ResetGameSendsTheMapDataBackToItsStart) {
  install_game_hooks();
  current_map() = 3;
  last_map() = 1;
  same_map() = true;
  map_reload_state(MapPart::tiles).dirty = true;
  game_loop_hooks().reset_game();
  EXPECT_EQ(current_map(), 0);
  EXPECT_EQ(last_map(), -1);
  EXPECT_FALSE(same_map());
  EXPECT_FALSE(map_reload_state(MapPart::tiles).dirty);
}

// The last game's items do not come along into the next.
TEST_F(GameFloor, ResetGameEmptiesTheInventory) {
  install_game_hooks();
  inventory()[7] = InventorySlot{true, 2, 5, "x"};
  game_loop_hooks().reset_game();
  EXPECT_FALSE(inventory()[7].used);
  EXPECT_EQ(inventory()[7].text, std::string(11, ' '));
  EXPECT_EQ(inventory()[599].text, std::string(11, ' '));
}

// A load resets the game under a box still up: the box goes with it, its
// slices too.
TEST_F(GameFloor, ResetGameTakesTheTextBoxDown) {
  install_game_hooks();
  TextboxState& box = textbox_state();
  box.id = 4;
  box.showing = true;
  box.sl = NewSliceByType(slContainer, nullptr, 0);
  game_loop_hooks().reset_game();
  EXPECT_FALSE(box.showing);
  EXPECT_EQ(box.id, -1);
  EXPECT_EQ(box.sl, nullptr);
}

// A hero moved into a slot that had no walkabout leaves its walkabout out of
// the tree until the next frame files it; a reset then must delete it with
// the tree rather than forget it with the party's records (only the leak
// checker sees the difference).
TEST_F(GameFloor, TheResetDeletesAWalkaboutWaitingOutOfTheTree) {
  game_slice_tree_setup();
  GameSliceTable& t = edit_game_slices();
  t.HeroLayer = NewSliceByType(slContainer, t.MapRoot, lookup::hero_layer);
  party()[0].id = 0;
  party()[1].id = 1;
  ASSERT_NE(create_hero_walkabout(0), nullptr);
  ASSERT_NE(create_hero_walkabout(1), nullptr);
  swap_party_slots(1, kLastPartySlot);
  ASSERT_EQ(party()[kLastPartySlot].sl->Parent, nullptr);
  reset_game_floor_state();
  EXPECT_EQ(game_slices().Root, nullptr);
  EXPECT_EQ(party()[kLastPartySlot].sl, nullptr);
}

// A load in the middle of a game: the NPCs, the paths, the ridden vehicle
// and the timers of the game left must not carry into the one read.
TEST_F(GameFloor, ResetGameSendsTheWorldsMoversBackToTheirStart) {
  install_game_hooks();
  game_slice_tree_setup();
  Slice* layer = game_slices().MapRoot;
  const std::int32_t children = layer->NumChildren;
  npc_instances()[3].id = 2;
  npc_instances()[3].x = 60;
  npc_instances()[3].z = 8;
  npc_runtime()[3].pathing = kNpcPathToTile;
  npc_runtime()[3].zones = {1, 4};
  npc_runtime()[3].stillticks = 5;
  npc_walkabouts()[3] = NewSliceByType(slContainer, layer, 0);
  HeroPath& path = hero_paths()[0];
  path.mode = kHeroPathToTile;
  path.target_x = path.target_y = 4;
  path.by_mouse = true;
  path.marker = NewSliceByType(slEllipse, game_slices().MapOverlay, lookup::pathfind_dest_display);
  hero_paths()[2].mode = kHeroPathToTile;
  VehicleState& v = vehicle_state();
  v.active = true;
  v.id = 0;
  v.npc = 3;
  v.old_speed = 4;
  v.definition[0] = 7;
  script_timers()[0].speed = 3;
  script_timers()[0].count = 10;

  game_loop_hooks().reset_game();

  EXPECT_EQ(npc_instances()[3].id, 0);
  EXPECT_EQ(npc_instances()[3].z, 0);
  EXPECT_EQ(npc_runtime()[3].pathing, kNpcPathNone);
  EXPECT_TRUE(npc_runtime()[3].zones.empty());
  EXPECT_EQ(npc_runtime()[3].stillticks, 0);
  EXPECT_EQ(npc_walkabouts()[3], nullptr);
  EXPECT_EQ(layer->NumChildren, children);
  for (const HeroPath& p : hero_paths()) {
    EXPECT_EQ(p.mode, kHeroPathNone);
    EXPECT_EQ(p.target_x, -1);
    EXPECT_FALSE(p.by_mouse);
    EXPECT_EQ(p.marker, nullptr);
  }
  EXPECT_EQ(LookupSlice(lookup::pathfind_dest_display, game_slices().Root), nullptr);
  EXPECT_FALSE(v.active);
  EXPECT_EQ(v.id, -1);
  EXPECT_EQ(v.npc, 0);
  EXPECT_EQ(v.old_speed, 0);
  EXPECT_EQ(v.definition[0], 0);
  EXPECT_EQ(script_timers()[0].speed, 0);
}

TEST_F(GameFloor, ResetGameDeletesTheMapStateFiles) {
  testkit::TempDir dir;
  const std::string kept = tmpdir_path();
  set_tmpdir_path(dir.path() + "/");
  ASSERT_TRUE(testkit::write_file(dir.file("map3_t.tmp"), "x"));
  ASSERT_TRUE(testkit::write_file(dir.file("dt1.tmp"), "x"));
  install_game_hooks();
  game_loop_hooks().reset_game();
  EXPECT_FALSE(testkit::file_exists(dir.file("map3_t.tmp")));
  EXPECT_TRUE(testkit::file_exists(dir.file("dt1.tmp")));
  set_tmpdir_path(kept);
}

int g_resets = 0;
void count_reset() { g_resets++; }

TEST_F(GameFloor, StartUpKeepsALoopSlotSetBeforeIt) {
  // The player's tests fill the loop's slots before start-up installs the
  // world's.
  GameLoopHooks h = game_loop_hooks();
  h.reset_game = count_reset;
  set_game_loop_hooks(h);
  install_game_hooks();
  current_map() = 3;
  game_loop_hooks().reset_game();
  EXPECT_EQ(g_resets, 1);
  EXPECT_EQ(current_map(), 3);
}

int g_calls = 0;
void count_call() { g_calls++; }

TEST_F(GameFloor, StartUpKeepsEachLoopSlotSetBeforeIt) {
  using Slot = void (*GameLoopHooks::*)();
  struct Row {
    const char* name;
    Slot slot;
  };
  const Row rows[] = {
      {"reset_game", &GameLoopHooks::reset_game},
      {"update_camera", &GameLoopHooks::update_camera},
      {"make_script_data_copies", &GameLoopHooks::make_script_data_copies},
      {"place_party_walkabouts", &GameLoopHooks::place_party_walkabouts},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    reset_game_floor_state();
    GameLoopHooks h = game_loop_hooks();
    h.*row.slot = count_call;
    set_game_loop_hooks(h);
    install_game_hooks();
    EXPECT_EQ(game_loop_hooks().*row.slot, &count_call);
  }
}

}  // namespace
