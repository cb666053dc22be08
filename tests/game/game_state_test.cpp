/*
 * Checks the life of the game-wide state reached through accessors such as tags(), party() and
 * play_state(): its bounds and markers at start-up, how two of its tables are re-dimensioned, and
 * what each kind of reset leaves behind. Tests open a WorldScope first and then change the shared
 * state directly. The last three start from dirty_everything(), so a field says something about a
 * reset only if that helper moved it off its start value. They then compare clearing a pass,
 * resetting a floor, and the final and init pair by what survives.
 */
#include "game/game_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "game/game_floor.h"
#include "game/world_test_util.h"

namespace {

// The bounds are read through a function, so a row can be built without looking at the array, and
// the values are taken when the loop calls it.
struct Bounds {
  const char* name;
  std::function<std::tuple<int, int, int>()> bounds;  // first, last, count
  int first, last, count;
};

// T is deduced from the accessor passed in, which lets arrays of different record types share one
// table. The lambda keeps the accessor, not the array, so each call sees the array as it is at
// that moment.
template <class T>
std::function<std::tuple<int, int, int>()> of(BoundedArray<T>& (*array)()) {
  return [array] { return std::tuple{array().first(), array().last(), array().count()}; };
}

TEST(GameState, ArraysHaveTheirStartUpBounds) {
  worldtest::WorldScope world;
  const Bounds table[] = {
      {"tags", of(tags), 0, 1000, 1001},
      {"onetime", of(onetime), 0, 1000, 1001},
      {"inventory", of(inventory), 0, 599, 600},
      {"party", of(party), 0, 40, 41},
      {"hero_motion", of(hero_motion), 0, 3, 4},
      {"cats", of(cats), 0, 60, 61},
      {"npc_pools", of(npc_pools), 0, 1, 2},
      {"gmap", of(gmap), 0, 0, 1},
      {"map_tiles", of(map_tiles), 0, 0, 1},
      {"sound_slots", of(sound_slots), 0, 7, 8},
      {"remembered_menu_pts", of(remembered_menu_pts), 0, 0, 1},
  };
  // Both bounds are inclusive, so the count is last - first + 1: the party runs from 0 to 40 and
  // has 41 records.
  for (const Bounds& b : table) {
    EXPECT_EQ(b.bounds(), std::tuple(b.first, b.last, b.count)) << b.name;
  }
  EXPECT_EQ(npc_instances().size(), 300u);
  for (const NPCDefinitionPool& pool : npc_pools().items()) EXPECT_TRUE(pool.empty());
}

TEST(GameState, RecordsStartEmptyWithTheirMarkers) {
  worldtest::WorldScope world;
  // Any negative id passes for a hero, while inventory slots and hero motion must hold exactly -1.
  for (const HeroState& h : party().items()) EXPECT_LT(h.id, 0);
  for (const InventorySlot& s : inventory().items()) EXPECT_EQ(s.id, -1);
  for (const HeroMotion& m : hero_motion().items()) {
    EXPECT_EQ(m.slot, -1);
    EXPECT_EQ(m.xgo, 0);
    EXPECT_EQ(m.ygo, 0);
  }
  for (std::int32_t w : tags().items()) EXPECT_EQ(w, 0);
  EXPECT_EQ(play_state().last_formation, -1);
  EXPECT_EQ(play_state().master_palette, -1);
  EXPECT_EQ(textbox_state().id, -1);
  EXPECT_EQ(vehicle_state().id, -1);
}

// The expected last index is inclusive, so the test derives the count as last + 1.
struct GmapCase {
  const char* what;
  std::vector<int> binsize;  // words of binsize.bin; empty: none
  int last;
};

class GmapDim : public testing::TestWithParam<GmapCase> {};

TEST_P(GmapDim, FollowsTheGamesMapRecordSize) {
  worldtest::WorldScope world;
  const GmapCase& c = GetParam();
  // The file has to be in place before dim_gmap_for_game() runs, since the size comes from its
  // words.
  if (!c.binsize.empty()) {
    ASSERT_TRUE(testkit::write_file(world.file("binsize.bin"), gdtest::words(c.binsize)));
  }
  // A nonzero word set beforehand lets the final loop show that re-dimensioning also clears the
  // old contents.
  gmap()[0] = 5;
  dim_gmap_for_game();
  EXPECT_EQ(gmap().first(), 0);
  EXPECT_EQ(gmap().last(), c.last);
  EXPECT_EQ(gmap().count(), c.last + 1);
  for (std::int32_t w : gmap().items()) EXPECT_EQ(w, 0);
}

// The fifth word is the record size in bytes, and a gmap word takes two: 760 gives 380 words, last
// index 379. The odd 761 halves to the same 380, and a size of zero or less leaves the single word
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, GmapDim,
    testing::Values(GmapCase{"builder", {0, 0, 0, 0, 760}, 379},
                    GmapCase{"odd", {0, 0, 0, 0, 761}, 379},
                    // 0x8000 reads as a negative size: nothing, not a huge array.
                    GmapCase{"negative", {0, 0, 0, 0, 0x8000}, 0},
                    GmapCase{"zero", {0, 0, 0, 0, 0}, 0}),
    [](const testing::TestParamInfo<GmapCase>& p) { return std::string(p.param.what); });

TEST(GameState, GmapWordIsZeroOutsideTheArray) {
  worldtest::WorldScope world;
  // 20 bytes make ten words, so index 9 is the last one held and 10 the first one outside.
  dim_gmap(20);
  gmap()[9] = 7;
  EXPECT_EQ(gmap_word(9), 7);
  EXPECT_EQ(gmap_word(10), 0);
  EXPECT_EQ(gmap_word(379), 0);
  EXPECT_EQ(gmap_word(-1), 0);
}

TEST(GameState, MenuHandleTableFollowsTheHighestMenu) {
  worldtest::WorldScope world;
  // The argument is the highest index, not a count: 7 gives entries 0 to 7.
  gen()[80] = 7;
  dim_remembered_menu_pts(gen()[80]);
  EXPECT_EQ(remembered_menu_pts().first(), 0);
  EXPECT_EQ(remembered_menu_pts().last(), 7);
  // A negative highest index still leaves one entry, 0 to 0.
  dim_remembered_menu_pts(-3);
  EXPECT_EQ(remembered_menu_pts().count(), 1);
}

// Everything the play sets between two passes.
void dirty_everything() {
  PlayState& p = play_state();
  p.quit_flag = p.new_game_flag = p.load_menu_quit = p.switched_game = true;
  p.switch_game_path = "/games/next.rpg";
  p.load_request = {3, "quick"};
  p.script_requests = {1, 2, 3, 4, true, 5};
  p.party_dead = p.check_party_death = p.menu_request = p.logic_frozen = true;
  p.queued_fade_in = {true, 2, -1};
  p.present_fade_pending = p.text_input = true;
  p.debug = {2, true, true, 3};
  p.free_camera = true;
  p.debug_message = {"camera", 30};
  p.new_game_args = {4, 5};
  p.last_formation = 12;
  p.delayed_song = {2, -1};
  p.camera_pos = {40, 60};
  p.master_palette = 3;
  p.game_running = true;
  vehicle_state().active = true;
  vehicle_state().id = 2;
  textbox_state().showing = true;
  tags()[5] = 1;
  party()[0].id = 3;
  // 380 words here against 1 at start-up let gmap().count() tell a kept array from a reset one.
  dim_gmap(760);
  dim_remembered_menu_pts(9);
}

TEST(GameState, PassClearKeepsTheSwitchAndWhatTheNewGameNeeds) {
  worldtest::WorldScope world;
  dirty_everything();
  clear_game_pass_state();
  const PlayState& p = play_state();
  // Cleared.
  EXPECT_FALSE(p.quit_flag);
  EXPECT_FALSE(p.load_menu_quit);
  EXPECT_EQ(p.load_request.slot, 0);
  EXPECT_EQ(p.load_request.kind, "");
  EXPECT_EQ(p.script_requests.textbox_request, 0);
  EXPECT_EQ(p.script_requests.door_request, 0);
  EXPECT_EQ(p.script_requests.door_mode, 0);
  EXPECT_EQ(p.script_requests.battle_request, 0);
  EXPECT_FALSE(p.script_requests.map_reload_request);
  EXPECT_EQ(p.script_requests.npc_use_request, 0);
  EXPECT_FALSE(p.party_dead);
  EXPECT_FALSE(p.check_party_death);
  EXPECT_EQ(p.debug.map_overlay, 0);
  EXPECT_FALSE(p.debug.textbox_description);
  EXPECT_FALSE(p.debug.tag_view);
  EXPECT_EQ(p.debug.script_debugger_mode, 0);
  EXPECT_FALSE(p.free_camera);
  EXPECT_EQ(p.debug_message.text, "");
  EXPECT_EQ(p.debug_message.ticks, 0);
  EXPECT_EQ(p.last_formation, -1);
  EXPECT_FALSE(vehicle_state().active);
  EXPECT_EQ(vehicle_state().id, -1);
  // Kept: the switch is the outer loop's, the new game and its arguments
  // are served after the clear, the fade queue is the screen's.
  EXPECT_EQ(p.switch_game_path, "/games/next.rpg");
  EXPECT_TRUE(p.switched_game);
  EXPECT_TRUE(p.new_game_flag);
  EXPECT_EQ(p.new_game_args, (std::vector<std::int32_t>{4, 5}));
  EXPECT_TRUE(p.queued_fade_in.pending);
  EXPECT_EQ(p.master_palette, 3);
  EXPECT_EQ(tags()[5], 1);
  EXPECT_EQ(party()[0].id, 3);
  EXPECT_EQ(gmap().count(), 380);
}

// Goes further than the pass clear: the palette, the tags, the party and the map record, which
// that one keeps, return to their start values here.
TEST(GameState, FloorResetRestoresEveryMarker) {
  worldtest::WorldScope world;
  dirty_everything();
  reset_game_floor_state();
  const PlayState& p = play_state();
  EXPECT_EQ(p.last_formation, -1);
  EXPECT_EQ(p.master_palette, -1);
  EXPECT_EQ(p.switch_game_path, "");
  EXPECT_FALSE(p.new_game_flag);
  EXPECT_FALSE(p.queued_fade_in.pending);
  EXPECT_EQ(p.delayed_song.countdown, 0);
  EXPECT_EQ(p.camera_pos, (XYPair{0, 0}));
  EXPECT_TRUE(p.new_game_args.empty());
  EXPECT_FALSE(p.game_running);
  EXPECT_FALSE(p.text_input);
  EXPECT_FALSE(textbox_state().showing);
  EXPECT_EQ(tags()[5], 0);
  EXPECT_LT(party()[0].id, 0);
  EXPECT_EQ(gmap().count(), 1);
  EXPECT_EQ(remembered_menu_pts().count(), 1);
}

TEST(GameState, FinalReleasesAndInitRebuilds) {
  worldtest::WorldScope world;
  dirty_everything();
  // Releasing differs from resetting: the floor reset leaves gmap() with one word, whereas here
  // its count is 0.
  main_module_final();
  EXPECT_EQ(party().count(), 0);
  EXPECT_EQ(inventory().count(), 0);
  EXPECT_EQ(hero_motion().count(), 0);
  EXPECT_EQ(npc_pools().count(), 0);
  EXPECT_EQ(gmap().count(), 0);
  EXPECT_EQ(remembered_menu_pts().count(), 0);
  EXPECT_TRUE(npc_instances().empty());
  EXPECT_TRUE(play_state().new_game_args.empty());
  // Init must bring back the full sizes from nothing, not just clear what is there.
  main_module_init();
  EXPECT_EQ(party().count(), 41);
  EXPECT_EQ(npc_instances().size(), 300u);
}

}  // namespace
