// Walls: the edge test of one step as a table (own and entered edges, the
// zone that frees its own edges, off the map, the wrap seam, edge-only
// movers, the vehicle's blocked-by type), the starting-step test, and the
// movement test pathfinding asks with and without an occupancy grid.
#include "game/party/walls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/party/map_geometry.h"
#include "game/party/move_test_util.h"
#include "gamedata/session.h"

namespace {

using movetest::MapScope;

// Both fakes below append here before they answer, so calls that return false are logged too.
// Tests compare the whole list, which checks the order of the calls as well as their arguments.
std::vector<std::string> g_seam_calls;
// The one cell the fake grid reports as taken. -1,-1 lies off the map, so no tile matches until a
// test assigns another.
XYPair g_grid_blocked{-1, -1};

struct Walls : ::testing::Test {
  MapScope map;
  Walls() {
    g_seam_calls.clear();
    // A copy of the seams in force, so those not replaced below stay as they were. The map member
    // is built before this body runs, so these fakes go on top of its setup.
    WorldSeams s = world_seams();
    // The vehicle's type 3 here: a tile with pass bit 16.
    s.tile_matches_type = [](std::int32_t type, std::int32_t pass) {
      g_seam_calls.push_back("type " + std::to_string(type) + " pass " + std::to_string(pass));
      return type == 3 && (pass & 16) != 0;
    };
    // The grid pointer is ignored, so a test only needs one that is not null.
    s.npc_grid_cell = [](const NpcGrid*, std::int32_t x, std::int32_t y) {
      g_seam_calls.push_back("cell " + std::to_string(x) + "," + std::to_string(y));
      return std::int32_t(x == g_grid_blocked.x && y == g_grid_blocked.y);
    };
    set_world_seams(s);
    // Word 18 is the blocked-by type that the edge test passes to the fake above. Word 17, the
    // override type, is left to the riding test.
    vehicle_state().definition[18] = 3;
  }
};

struct EdgeRow {
  const char* what;
  XYPair tile;
  std::int32_t dir;
  std::int32_t own, dest;  // pass words of the tile and of the one entered
  bool zone, wraps, offmap, edge_only, vehicle;
  bool blocked;
};

TEST_F(Walls, CheckWallEdges) {
  // The low bits of a pass word wall one edge each: 1 north, 2 east, 4 south, 8 west. Directions
  // run 0 to 3 in the same order. A step east from (5, 5) therefore meets bit 2 of (5, 5) and bit
  // 8 of (6, 5).
  const EdgeRow rows[] = {
      {"own east wall", {5, 5}, 1, 2, 0, false, false, true, false, false, true},
      {"own east wall, going north", {5, 5}, 0, 2, 0, false, false, true, false, false, false},
      {"own west wall", {5, 5}, 3, 8, 0, false, false, true, false, false, true},
      {"entered tile's west wall", {5, 5}, 1, 0, 8, false, false, true, false, false, true},
      {"entered tile's north wall, going south", {5, 5}, 2, 0, 1, false, false, true, false, false, true},
      {"entered tile's east wall only", {5, 5}, 1, 0, 2, false, false, true, false, false, false},
      {"zone frees the own edge", {5, 5}, 1, 2, 0, true, false, true, false, false, false},
      {"zone does not free the entered edge", {5, 5}, 1, 2, 8, true, false, true, false, false, true},
      {"off the map walled", {19, 5}, 1, 0, 0, false, false, true, false, false, true},
      {"off the map open", {19, 5}, 1, 0, 0, false, false, false, false, false, false},
      {"from off the map, walled", {-1, 5}, 1, 0, 0, false, false, true, false, false, true},
      {"from off the map, open", {-1, 5}, 1, 0, 0, false, false, false, false, false, false},
      {"across the wrap seam", {19, 5}, 1, 0, 0, false, true, true, false, false, false},
      {"across the wrap seam into a wall", {19, 5}, 1, 0, 8, false, true, true, false, false, true},
      {"north across the wrap seam", {4, 0}, 0, 0, 4, false, true, true, false, false, true},
      {"a tile off a wrapping map is wrapped first", {20, 5}, 1, 2, 0, false, true, true, false, false, true},
      {"edge-only ignores walls", {5, 5}, 1, 2, 8, false, false, true, true, false, false},
      {"edge-only stops at the edge", {19, 5}, 1, 0, 0, false, false, false, true, false, true},
      {"edge-only off the map", {-1, 5}, 1, 0, 0, false, false, false, true, false, true},
      {"edge-only across the wrap seam", {19, 5}, 1, 0, 0, false, true, false, true, false, false},
      {"vehicle blocked-by tile", {5, 5}, 1, 0, 16, false, false, true, false, true, true},
      {"no vehicle: the type is not tested", {5, 5}, 1, 0, 16, false, false, true, false, false, false},
      {"vehicle, other tile", {5, 5}, 1, 0, 32, false, false, true, false, true, false},
      {"edge-only vehicle", {5, 5}, 1, 2, 16, false, false, true, true, true, true},
  };
  for (const EdgeRow& r : rows) {
    map.set_map(20, 15, r.wraps);
    XYPair own = r.tile, dest = r.tile;
    // The walls must go on the tile the check will really read: on the wrapping map (20, 5) is (0,
    // 5). The check itself still gets the unwrapped tile and has to wrap it.
    if (r.wraps) wrap_map_position(own.x, own.y, 1);
    // This step wraps too: east from (19, 5) gives (0, 5) on a wrapping map, but (20, 5) on a
    // cropped one, where the bounds test below then skips the write.
    step_in_direction(dest, r.dir, 1, 1);
    if (own.x >= 0 && own.x < 20 && own.y >= 0 && own.y < 15) {
      map.set_pass(own.x, own.y, r.own);
      if (r.zone) SetZoneTile(zone_map(), kZoneIgnoreOwnWalls, own.x, own.y);
    }
    if (dest.x >= 0 && dest.x < 20 && dest.y >= 0 && dest.y < 15) map.set_pass(dest.x, dest.y, r.dest);
    EXPECT_EQ(check_wall_edges(r.tile.x, r.tile.y, r.dir, r.vehicle, r.offmap, r.edge_only), r.blocked) << r.what;
  }
}

TEST_F(Walls, OnlyAStartingStepIsTestedYBeforeX) {
  map.set_pass(5, 5, 1 | 2);  // north and east walls
  // Positive xgo is west and positive ygo is north, so this hero heads north-east into both walls.
  // Neither distance is a whole number of 20-pixel tiles, so the step is already under way and is
  // left alone.
  std::int32_t xgo = -13, ygo = 7;
  EXPECT_FALSE(wall_test_step(5, 5, xgo, ygo, false, false));
  EXPECT_EQ(xgo, -13);
  EXPECT_EQ(ygo, 7);

  xgo = 20;  // west: open
  // Only the walled axis is set to zero. The open one keeps its distance, so a diagonal step goes
  // on along the wall.
  ygo = 20;  // north: walled
  EXPECT_TRUE(wall_test_step(5, 5, xgo, ygo, false, false));
  EXPECT_EQ(xgo, 20);
  EXPECT_EQ(ygo, 0);

  // Two tiles east still counts as a starting step, being a multiple of 20. The south edge has no
  // wall, so ygo survives.
  xgo = -40;
  ygo = -20;
  EXPECT_TRUE(wall_test_step(5, 5, xgo, ygo, false, false));
  EXPECT_EQ(xgo, 0);
  EXPECT_EQ(ygo, -20);

  // The entered tiles' pass words reach the vehicle test: y's first.
  map.set_pass(5, 4, 33);
  map.set_pass(4, 5, 34);
  g_seam_calls.clear();
  xgo = 20;
  ygo = 20;
  // North from (5, 6) enters (5, 5), whose word is 1 | 2 = 3, and west enters (4, 6), whose word
  // is 0. No word in these two calls has bit 16, so the type never matches.
  wall_test_step(5, 6, xgo, ygo, true, false);
  // The distances are passed by reference and can come back as zero, so both are set again before
  // the next call.
  ygo = 20;
  xgo = 20;
  wall_test_step(5, 5, xgo, ygo, true, true);
  EXPECT_EQ(g_seam_calls, (std::vector<std::string>{"type 3 pass 3", "type 3 pass 0", "type 3 pass 33", "type 3 pass 34"}));

  // The map's edge is walled for a step test.
  xgo = 0;
  ygo = 20;
  EXPECT_TRUE(wall_test_step(3, 0, xgo, ygo, false, false));
  EXPECT_EQ(ygo, 0);
}

// The base constructor has run by now, so the seams copied here already hold its fakes and only
// the collision test is added.
struct Blocked : Walls {
  Blocked() {
    map.place_leader(5, 5);
    npc_pools()[0] = NPCDefinitionPool(2);
    // Ids count from 1, so pool entry 1 is the definition of id 2, the step-on NPC.
    SetNPCD(npc_pools()[0][1], npcdActivation, 2);
    WorldSeams s = world_seams();
    // Collides with the leader's step east from (5, 5).
    s.movers_collide = [](std::int32_t ax, std::int32_t ay, std::int32_t, std::int32_t, std::int32_t bx, std::int32_t by,
                          std::int32_t bxgo, std::int32_t bygo) {
      g_seam_calls.push_back("collide " + std::to_string(ax) + "," + std::to_string(ay));
      // Only the second mover is examined: the leader at pixel (100, 100), which is tile (5, 5),
      // going east. Every NPC that gets as far as this test therefore blocks that step, wherever
      // it stands.
      return bx == 100 && by == 100 && bxgo == -20 && bygo == 0;
    };
    set_world_seams(s);
  }
  NPCInstance& npc(std::int32_t i, std::int32_t id) {
    NPCInstance& n = npc_instances()[std::size_t(i)];
    n.id = id;
    // The index is added to x so that the log tells which NPC was asked: instance 3 shows up as
    // "collide 123,100".
    n.x = 120 + i;
    n.y = 100;
    return n;
  }
};

TEST_F(Blocked, AWallGivesReason1UnlessTheRankIgnoresWalls) {
  map.set_pass(5, 5, 2);
  // -1 is neither a reason nor the 0 of a free step, so the checks below show that the call wrote
  // the value.
  std::int32_t reason = -1;
  EXPECT_TRUE(hero_move_blocked(0, -20, 0, reason, nullptr));
  EXPECT_EQ(reason, kBlockedByWall);
  EXPECT_TRUE(hero_dir_blocked(0, 1, reason, nullptr));
  EXPECT_FALSE(hero_dir_blocked(0, 2, reason, nullptr));
  EXPECT_EQ(reason, 0);

  WorldSeams s = world_seams();
  s.walk_through_walls = [] { return true; };
  set_world_seams(s);
  EXPECT_FALSE(hero_move_blocked(0, -20, 0, reason, nullptr));
  EXPECT_EQ(reason, 0);

  // Walls are switched back on here, so that the suspend bit alone accounts for the next result.
  s.walk_through_walls = [] { return false; };
  set_world_seams(s);
  gen()[44] = 1 << 3;  // "herowalls" suspended
  EXPECT_FALSE(hero_move_blocked(0, -20, 0, reason, nullptr));
}

TEST_F(Blocked, ARidingPartyIgnoresWallsByItsVehiclesBitOrOverrideType) {
  VehicleState& v = vehicle_state();
  EXPECT_FALSE(hero_ignores_walls(0));
  v.definition[9] = 1;  // pass walls, but no vehicle in use
  EXPECT_FALSE(hero_ignores_walls(0));
  v.active = true;
  EXPECT_TRUE(hero_ignores_walls(0));
  v.definition[9] = 0;
  // The override type (word 17) of the rank's own tile: type 3 is bit 16 here.
  v.definition[17] = 3;
  EXPECT_FALSE(hero_ignores_walls(0));
  // Bit 16 matches the override type and bit 2 walls the east edge, so the step east below is free
  // only because the override lifts the wall.
  map.set_pass(5, 5, 16 | 2);
  EXPECT_TRUE(hero_ignores_walls(0));
  std::int32_t reason = -1;
  EXPECT_FALSE(hero_dir_blocked(0, 1, reason, nullptr));
  EXPECT_EQ(reason, 0);
}

TEST_F(Blocked, WithoutAGridEveryObstructingNpcIsTested) {
  npc(0, -1);                          // hidden
  npc(1, 2);                           // step-on: never in the way
  npc(2, 1).not_obstruction = true;    // walks through
  npc(3, 1);
  std::int32_t reason = -1;
  EXPECT_TRUE(hero_move_blocked(0, -20, 0, reason, nullptr));
  EXPECT_EQ(reason, kBlockedByNpc);
  // The first three NPCs are dropped before the collision test, so just one call is logged. This
  // has to be checked before the next move, which asks NPC 3 again.
  EXPECT_EQ(g_seam_calls, std::vector<std::string>{"collide 123,100"});
  EXPECT_FALSE(hero_move_blocked(0, 0, -20, reason, nullptr));
  EXPECT_EQ(reason, 0);
  gen()[44] = 1 << 2;  // "obstruction" suspended
  EXPECT_FALSE(hero_move_blocked(0, -20, 0, reason, nullptr));
}

TEST_F(Blocked, WithAGridTheDestinationCellDecides) {
  npc(3, 1);
  const int cells = 0;
  // The fake cell lookup never reads through this pointer; it only has to be non-null to select
  // the grid branch.
  const NpcGrid* grid = reinterpret_cast<const NpcGrid*>(&cells);
  g_grid_blocked = {6, 5};
  std::int32_t reason = -1;
  EXPECT_TRUE(hero_move_blocked(0, -20, 0, reason, grid));
  EXPECT_EQ(reason, kBlockedByNpc);
  EXPECT_FALSE(hero_move_blocked(0, 20, 0, reason, grid));
  EXPECT_EQ(reason, 0);
  // The NPCs themselves are not asked; a step off a wrapping map wraps.
  map.set_map(20, 15, true);
  map.place_leader(19, 5);
  g_grid_blocked = {0, 5};
  EXPECT_TRUE(hero_dir_blocked(0, 1, reason, grid));
  // NPC 3 would have blocked the step east, yet no "collide" entry appears: with a grid only the
  // entered cell is looked up.
  EXPECT_EQ(g_seam_calls, (std::vector<std::string>{"cell 6,5", "cell 4,5", "cell 0,5"}));
}

TEST_F(Blocked, AStepFromAnotherTileRestoresThePosition) {
  map.set_pass(8, 5, 8);  // west wall of (8, 5)
  HeroMotion& m = hero_motion()[0];
  // Odd leftover distances, which no step of 20 pixels would produce, so a missing restore shows
  // up below.
  m.xgo = 7;
  m.ygo = -3;
  std::int32_t reason = -1;
  EXPECT_TRUE(hero_step_blocked_from(0, {7, 5}, 1, reason, nullptr));
  EXPECT_EQ(reason, kBlockedByWall);
  EXPECT_FALSE(hero_step_blocked_from(0, {7, 5}, 0, reason, nullptr));
  EXPECT_EQ(cats()[0].x, 100);
  EXPECT_EQ(cats()[0].y, 100);
  EXPECT_EQ(m.xgo, 7);
  EXPECT_EQ(m.ygo, -3);

  // A tile whose position passes the int32 end saturates there: on a
  // wrapping map 20 wide that is tile 2, and the step east tests tile 3.
  map.set_map(20, 15, true);
  const int cells = 0;
  const NpcGrid* grid = reinterpret_cast<const NpcGrid*>(&cells);
  g_seam_calls.clear();
  // 107374183 * 20 is 2147483660, 13 past the int32 maximum. Held at 2147483647 it divides back to
  // tile 107374182, which is 2 modulo 20. Without the saturation the tile would be 3 and the step
  // would test cell 4.
  hero_step_blocked_from(0, {107374183, 5}, 1, reason, grid);
  EXPECT_EQ(g_seam_calls, std::vector<std::string>{"cell 3,5"});
}

}  // namespace
