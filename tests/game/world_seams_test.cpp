// The world's seams before the NPCs, pathing, vehicles, text boxes, naming
// and debug keys exist: a map plays with no NPC shown, nothing in the way
// and nothing stopping the walk.
#include "game/world_seams.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/game_floor.h"
#include "game/game_state.h"
#include "kit/state.h"

namespace {

// Both ends of each test reset the floor state, and that reset also puts the default seams back,
// as the last test shows, so a slot filled by one test can't leak into the next.
class WorldSeamsTest : public ::testing::Test {
 protected:
  WorldSeamsTest() {
    testkit::reset_through_core();
    reset_game_floor_state();
  }
  ~WorldSeamsTest() override { reset_game_floor_state(); }
};

TEST_F(WorldSeamsTest, EmptySlotsLetTheMapPlayWithNothingInTheWay) {
  set_world_seams(WorldSeams{});
  const WorldSeams& s = world_seams();
  // Starts at a nonzero value so that a default slot that wrote 0 into it would show. The table is
  // run from top to bottom, so the entry that reads the reason back must stay after the one that
  // calls npc_move_blocked.
  std::int32_t reason = 7;
  const struct {
    const char* slot;
    std::function<long()> answer;
    long expected;
  } cases[] = {
      {"movers_collide", [&] { return long(s.movers_collide(0, 0, 20, 0, 0, 0, 20, 0)); }, 0},
      {"within_a_tile", [&] { return long(s.within_a_tile({0, 0}, {0, 0}, 20)); }, 0},
      {"npc_move_blocked", [&] { return long(s.npc_move_blocked(0, 20, 0, reason)); }, 0},
      {"npc_move_blocked leaves the reason", [&] { return long(reason); }, 7},
      {"npc_grid_cell", [&] { return long(s.npc_grid_cell(nullptr, 3, 4)); }, 0},
      {"hero_is_pathfinding", [&] { return long(s.hero_is_pathfinding(0)); }, 0},
      {"tile_matches_type", [&] { return long(s.tile_matches_type(1, 255)); }, 0},
      {"textbox_backdrop_trans", [&] { return long(s.textbox_backdrop_trans()); }, 0},
      {"rename_hero keeps the name", [&] { return long(s.rename_hero(0)); }, 0},
      {"walk_through_walls", [&] { return long(s.walk_through_walls()); }, 0},
      {"random_battles_disabled", [&] { return long(s.random_battles_disabled()); }, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.answer(), c.expected) << c.slot;
  // The slots that do nothing can be called.
  s.update_npc_zones(0);
  s.cancel_hero_pathing(0);
  s.cancel_mouse_hero_pathing(0, true);
  s.cancel_offmap_pathing();
  s.dismount_at_once();
  s.vehicle_same_map_heights();
  s.clear_textbox_speaker();
  s.editor_map_backups();
}

TEST_F(WorldSeamsTest, WithoutTheNpcModuleEveryNpcIsHidden) {
  NPCInstances& npcs = npc_instances();
  // The sign of the id carries visibility: 3 becomes -3 when hidden, and 0 has no sign to change.
  npcs.assign(kMapNPCInstances, NPCInstance{});
  npcs[0].id = 3;
  npcs[1].id = 0;
  npcs[2].id = -2;
  npcs[299].id = 1;
  world_seams().refresh_npc_visibility();
  EXPECT_EQ(npcs[0].id, -3);
  EXPECT_EQ(npcs[1].id, 0);
  EXPECT_EQ(npcs[2].id, -2);  // hidden already: not shown again
  EXPECT_EQ(npcs[299].id, -1);
  // A second run must leave -3 as it is; a plain negation would turn it back to 3 and show the
  // NPC.
  world_seams().refresh_npc_visibility();
  EXPECT_EQ(npcs[0].id, -3);
}

bool always() { return true; }

TEST_F(WorldSeamsTest, AFilledSlotStaysAndTheResetsGiveTheDefaultBack) {
  WorldSeams s;
  s.walk_through_walls = always;
  set_world_seams(s);
  EXPECT_TRUE(world_seams().walk_through_walls());
  EXPECT_FALSE(world_seams().random_battles_disabled());
  reset_world_seams();
  EXPECT_FALSE(world_seams().walk_through_walls());
  // The seams are filled again because reset_world_seams has already emptied them; without this
  // the last check would pass whatever reset_game_floor_state did.
  set_world_seams(s);
  reset_game_floor_state();
  EXPECT_FALSE(world_seams().walk_through_walls());
}

}  // namespace
