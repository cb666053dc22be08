// An NPC's step test as one table of reasons (walls, edge-only movers, the
// restriction and avoidance zones and their map defaults, other NPCs with
// and without the occupancy grid, the leader but never a follower, the
// suspend bits and the instance's flags), the tests from another tile and
// the wall-only ones, and the geometry the movers share: movers_collide,
// within_a_tile, destination_in_zone, npc_at_pixel and the zone list.
#include "game/npcs/npc_blocking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/npcs/npc_table.h"
#include "game/npcs/npc_use.h"
#include "game/party/move_test_util.h"
#include "game/party/trail.h"
#include "game/world_seams.h"
#include "gamedata/session.h"
#include "gamedata/zonemaps.h"

namespace {

// The one tile on which the test's grid lookup reports an NPC; (-1, -1) is off the map and matches
// no step.
XYPair g_grid_cell{-1, -1};
std::vector<XYPair> g_cells_asked;
alignas(8) char g_grid_storage;
// Gives the tests a non-null grid pointer. The lookup installed below ignores it and answers from
// g_grid_cell, so the byte behind it must not be read as a grid.
const NpcGrid* const kGrid = reinterpret_cast<const NpcGrid*>(&g_grid_storage);

struct Blocking : ::testing::Test {
  movetest::MapScope map;
  Blocking() {
    install_npc_table_hooks();
    install_npc_blocking_hooks();
    WorldSeams s = world_seams();
    // Records the tile it is asked for and returns 1 for g_grid_cell, 0 elsewhere. It has no
    // captures, so it works through the globals.
    s.npc_grid_cell = [](const NpcGrid*, std::int32_t x, std::int32_t y) {
      g_cells_asked.push_back({x, y});
      return std::int32_t(x == g_grid_cell.x && y == g_grid_cell.y);
    };
    set_world_seams(s);
    fresh();
  }
  // The map, the NPCs, the party and the suspend bits back to a plain start.
  void fresh(bool wraps = false) {
    // 20 by 15 tiles of 20 pixels, so 400 by 300 pixels; the wrapping cases below are worked from
    // these sizes.
    map.set_map(20, 15, wraps);
    npc_pools()[0] = NPCDefinitionPool(4);
    for (NPCInstance& npc : npc_instances()) npc = NPCInstance{};
    // Suspend bits: the rows below use bit 2 for obstruction, 3 for hero walls and 4 for NPC
    // walls.
    gen()[44] = 0;
    gmap()[32] = gmap()[33] = 0;
    gmap()[11] = 0;
    for (HeroMotion& m : hero_motion().items()) m.xgo = m.ygo = 0;
    map.place_leader(12, 2);
    g_grid_cell = {-1, -1};
    g_cells_asked.clear();
  }
  // Puts a fresh instance on a tile, wiping whatever the slot held. The id is the definition's
  // index plus one, which leaves 0 for an unused slot and negative values for a disabled NPC.
  // Position is in pixels: tile (5, 8) gives x 100, y 160.
  static NPCInstance& put(std::int32_t i, std::int32_t d, XYPair tile) {
    NPCInstance& npc = npc_instances()[std::size_t(i)];
    npc = NPCInstance{};
    npc.id = d + 1;
    npc.x = tile.x * 20;
    npc.y = tile.y * 20;
    return npc;
  }
  static NPCDefinition& def(std::int32_t d) { return npc_pools()[0][std::size_t(d)]; }
  static void zone(std::int32_t id, XYPair tile) { SetZoneTile(zone_map(), id, tile.x, tile.y); }
};

struct ReasonRow {
  const char* what;
  std::function<void(Blocking&)> setup;  // NPC 5 of definition 1 already stands on (5, 8)
  bool grid;
  std::int32_t reason;  // of a step east
};

// Runs one step east per row from a fresh start. The instance is placed before the row's setup, so
// a row can edit it or put it elsewhere. The result must agree with the reason: blocked exactly
// when the reason is not 0.
TEST_F(Blocking, EveryReasonOfAStep) {
  // Wall bits are 1 shifted by the direction, 0 north, 1 east, 2 south, 3 west: 2 is the east side
  // and 8 the west side.
  const auto wall = [](XYPair t, std::int32_t bits) {
    return [=](Blocking& b) { b.map.set_pass(t.x, t.y, bits); };
  };
  const ReasonRow rows[] = {
      {"free", [](Blocking&) {}, false, 0},
      {"own east wall", wall({5, 8}, 2), false, kNpcBlockedWall},
      {"the entered tile's west wall", wall({6, 8}, 8), false, kNpcBlockedWall},
      {"edge-only (field 17) passes walls",
       [](Blocking& b) {
         b.map.set_pass(5, 8, 2);
         SetNPCD(def(1), npcdIgnorePassmap, 1);
       },
       false, 0},
      {"edge-only stops at the map's edge",
       [](Blocking&) {
         SetNPCD(def(1), npcdIgnorePassmap, 1);
         put(5, 1, {19, 8});
       },
       false, kNpcBlockedWall},
      {"the map's edge", [](Blocking&) { put(5, 1, {19, 8}); }, false, kNpcBlockedWall},
      {"npcwalls suspended",
       [](Blocking& b) {
         b.map.set_pass(5, 8, 2);
         gen()[44] = 1 << 4;
       },
       false, 0},
      {"hero walls suspended do not free an NPC",
       [](Blocking& b) {
         b.map.set_pass(5, 8, 2);
         gen()[44] = 1 << 3;
       },
       false, kNpcBlockedWall},
      {"ignore_walls",
       [](Blocking& b) {
         b.map.set_pass(5, 8, 2);
         npc_instances()[5].ignore_walls = true;
       },
       false, 0},
      {"restriction zone (field 15), destination outside",
       [](Blocking&) {
         SetNPCD(def(1), npcdDefaultZone, 3);
         zone(3, {5, 8});
       },
       false, kNpcBlockedRestriction},
      {"restriction zone entered through its edge",
       [](Blocking&) {
         SetNPCD(def(1), npcdDefaultZone, 3);
         zone(3, {6, 8});
       },
       false, 0},
      {"restriction from map word 32",
       [](Blocking&) {
         gmap()[32] = 3;
         zone(3, {5, 8});
       },
       false, kNpcBlockedRestriction},
      {"field 15 before map word 32",
       [](Blocking&) {
         // Zone 3 has no tiles and would refuse the step, so passing shows that the definition's
         // zone 4 replaced the map's.
         gmap()[32] = 3;
         SetNPCD(def(1), npcdDefaultZone, 4);
         zone(4, {6, 8});
       },
       false, 0},
      {"avoidance zone (field 16)",
       [](Blocking&) {
         SetNPCD(def(1), npcdDefaultWallZone, 6);
         zone(6, {6, 8});
       },
       false, kNpcBlockedAvoidance},
      {"avoidance from map word 33",
       [](Blocking&) {
         gmap()[33] = 6;
         zone(6, {6, 8});
       },
       false, kNpcBlockedAvoidance},
      {"avoidance zone elsewhere",
       [](Blocking&) {
         SetNPCD(def(1), npcdDefaultWallZone, 6);
         zone(6, {5, 8});
       },
       false, 0},
      {"ignore_walls skips the zones",
       [](Blocking&) {
         // Zone 3 is empty, so the destination lies outside it and the step passes only because
         // the zone test is skipped.
         SetNPCD(def(1), npcdDefaultZone, 3);
         npc_instances()[5].ignore_walls = true;
       },
       false, 0},
      {"another NPC on the destination", [](Blocking&) { put(7, 0, {6, 8}); }, false, kNpcBlockedNpc},
      {"another NPC walking onto it",
       [](Blocking&) { put(7, 0, {6, 7}).ygo = -20; },
       false, kNpcBlockedNpc},
      {"another NPC walking off it", [](Blocking&) { put(7, 0, {6, 8}).ygo = 20; }, false, 0},
      {"another NPC that is no obstruction",
       [](Blocking&) { put(7, 0, {6, 8}).not_obstruction = true; },
       false, 0},
      {"a disabled NPC", [](Blocking&) { put(7, 0, {6, 8}).id = -1; }, false, 0},
      {"this NPC is no obstruction",
       [](Blocking&) {
         put(7, 0, {6, 8});
         npc_instances()[5].not_obstruction = true;
       },
       false, 0},
      {"obstruction suspended",
       [](Blocking&) {
         put(7, 0, {6, 8});
         gen()[44] = 1 << 2;
       },
       false, 0},
      {"a wall before an NPC",
       [](Blocking& b) {
         put(7, 0, {6, 8});
         b.map.set_pass(5, 8, 2);
       },
       false, kNpcBlockedWall},
      {"grid: its cell at the destination", [](Blocking&) { g_grid_cell = {6, 8}; }, true, kNpcBlockedNpc},
      {"grid: the instances are not looked at", [](Blocking&) { put(7, 0, {6, 8}); }, true, 0},
      {"the leader on the destination", [](Blocking& b) { b.map.place_leader(6, 8); }, false, kNpcBlockedLeader},
      {"the leader walking onto it",
       [](Blocking& b) {
         b.map.place_leader(6, 9);
         hero_motion()[0].ygo = 20;
       },
       false, kNpcBlockedLeader},
      {"the leader with a grid", [](Blocking& b) { b.map.place_leader(6, 8); }, true, kNpcBlockedLeader},
      {"a follower never blocks",
       [](Blocking&) {
         TrailPoint& p = hero_trail_pos(1);
         p.x = 120;
         p.y = 160;
       },
       false, 0},
      {"a step-on NPC is not stopped by the leader",
       [](Blocking& b) {
         b.map.place_leader(6, 8);
         SetNPCD(def(1), npcdActivation, 2);
       },
       false, 0},
  };
  for (const ReasonRow& row : rows) {
    fresh();
    put(5, 1, {5, 8});
    row.setup(*this);
    // -1 is no reason code, so a free step has to write 0 itself to pass.
    std::int32_t reason = -1;
    const bool blocked = npc_dir_blocked(5, def(1), 1, reason, row.grid ? kGrid : nullptr);
    EXPECT_EQ(reason, row.reason) << row.what;
    EXPECT_EQ(blocked, row.reason != 0) << row.what;
  }
}

TEST_F(Blocking, TheGridIsAskedForTheWrappedDestination) {
  fresh(true);
  put(5, 1, {19, 8});
  // East of column 19 on a wrapping map is column 0. A lookup for (20, 8) would miss this cell and
  // let the step through.
  g_grid_cell = {0, 8};
  std::int32_t reason = 0;
  EXPECT_TRUE(npc_dir_blocked(5, def(1), 1, reason, kGrid));
  EXPECT_EQ(reason, kNpcBlockedNpc);
  ASSERT_EQ(g_cells_asked.size(), 1u);
  EXPECT_EQ(g_cells_asked[0], (XYPair{0, 8}));
}

TEST_F(Blocking, MidStepTheTileIsTheNearestOne) {
  // Nine pixels east of (5, 8) the test is still from (5, 8); eleven is (6, 8).
  map.set_pass(6, 8, 2);
  // 109 / 20 is 5.45 and rounds to 5, so the step ends on (6, 8), short of the wall on that tile's
  // east side. 111 / 20 is 5.55 and rounds to 6, so the same step then runs into it.
  put(5, 1, {5, 8}).x = 109;
  std::int32_t reason = 0;
  EXPECT_FALSE(npc_move_blocked(5, def(1), -20, 0, reason, nullptr));
  npc_instances()[5].x = 111;
  EXPECT_TRUE(npc_move_blocked(5, def(1), -20, 0, reason, nullptr));
  EXPECT_EQ(reason, kNpcBlockedWall);
}

TEST_F(Blocking, FromAnotherTileAndWallsOnly) {
  NPCInstance& npc = put(5, 1, {2, 2});
  // Mid-step and away from the tile tested, so the checks below can tell whether the test from (5,
  // 8) left position and movement as they were.
  npc.x = 47;
  npc.xgo = -13;
  map.set_pass(5, 8, 2);
  std::int32_t reason = 0;
  EXPECT_TRUE(npc_dir_blocked_from(5, {5, 8}, 1, reason, nullptr));
  EXPECT_EQ(reason, kNpcBlockedWall);
  EXPECT_FALSE(npc_dir_blocked_from(5, {5, 8}, 2, reason, nullptr));
  EXPECT_EQ(reason, 0);
  EXPECT_EQ(npc.x, 47);
  EXPECT_EQ(npc.y, 40);
  EXPECT_EQ(npc.xgo, -13);

  // Another NPC and the leader count as free for the wall followers' tests.
  put(7, 0, {5, 9});
  EXPECT_TRUE(npc_dir_blocked_from(5, {5, 8}, 2, reason, nullptr));
  EXPECT_EQ(reason, kNpcBlockedNpc);
  EXPECT_FALSE(npc_wall_blocked_from(5, {5, 8}, 2));
  EXPECT_TRUE(npc_wall_blocked_from(5, {5, 8}, 1));
  put(5, 1, {5, 8});
  EXPECT_TRUE(npc_wall_blocked(5, 1));
  EXPECT_FALSE(npc_wall_blocked(5, 2));
  map.place_leader(5, 7);
  EXPECT_TRUE(npc_instance_dir_blocked(5, 0, reason, nullptr));
  EXPECT_EQ(reason, kNpcBlockedLeader);
  EXPECT_FALSE(npc_wall_blocked(5, 0));
}

TEST_F(Blocking, AnInstanceWithoutADefinitionAndTheWorldsSeam) {
  map.set_pass(5, 8, 2);
  put(5, 1, {5, 8});
  std::int32_t reason = -1;
  EXPECT_TRUE(world_seams().npc_move_blocked(5, -20, 0, reason));
  EXPECT_EQ(reason, kNpcBlockedWall);
  // -2 is disabled and 9 asks for definition 8 of a pool of 4. Both count as free, and the reason
  // is set back to 0.
  for (std::int32_t id : {-2, 9}) {
    npc_instances()[5].id = id;
    reason = -1;
    EXPECT_FALSE(world_seams().npc_move_blocked(5, -20, 0, reason)) << id;
    EXPECT_EQ(reason, 0) << id;
  }
  // A definition the pool lacks: nothing to test with.
  EXPECT_FALSE(npc_instance_dir_blocked(5, 1, reason, nullptr));
  // Indices outside the table are answered as free instead of being used.
  EXPECT_FALSE(npc_move_blocked(300, def(1), -20, 0, reason, nullptr));
  EXPECT_FALSE(npc_move_blocked(-1, def(1), -20, 0, reason, nullptr));
}

TEST_F(Blocking, MoversCollide) {
  struct Row {
    const char* what;
    bool wraps;
    // Each mover is a pixel position with the movement still to go; a negative xgo heads east, a
    // positive ygo up.
    std::int32_t ax, ay, axgo, aygo, bx, by, bxgo, bygo;
    bool collide;
  };
  // The tiles compared are positions divided by 20, shifted one tile along any movement left. At
  // 45 with xgo -15 that is 2 + 1 = 3, the tile of b at 60. An xgo of -100 also shifts by one, not
  // five. When wrapping, 0 moving west becomes column 19, where 380 stands, and 440 is column 22,
  // the same as 2.
  const Row rows[] = {
      {"both standing on one tile", false, 40, 40, 0, 0, 40, 40, 0, 0, true},
      {"a walks onto b", false, 40, 40, -20, 0, 60, 40, 0, 0, true},
      {"a walks off b's tile", false, 40, 40, -20, 0, 40, 40, 0, 0, false},
      {"both walk onto one tile", false, 40, 40, -20, 0, 60, 60, 0, 20, true},
      {"a long move counts one tile", false, 40, 40, -100, 0, 60, 40, 0, 0, true},
      {"mid-step toward the tile", false, 45, 40, -15, 0, 60, 40, 0, 0, true},
      {"other rows", false, 40, 40, 0, 0, 40, 60, 0, 0, false},
      {"division toward zero", false, -5, 0, 0, 0, 0, 0, 0, 0, true},
      {"across the seam of a wrapping map", true, 0, 40, 20, 0, 380, 40, 0, 0, true},
      {"the same off a cropped map", false, 0, 40, 20, 0, 380, 40, 0, 0, false},
      {"wrapping vertically", true, 40, 0, 0, 20, 40, 280, 0, 0, true},
      {"a whole map apart", true, 40, 40, 0, 0, 440, 40, 0, 0, true},
  };
  for (const Row& r : rows) {
    fresh(r.wraps);
    EXPECT_EQ(movers_collide(r.ax, r.ay, r.axgo, r.aygo, r.bx, r.by, r.bxgo, r.bygo), r.collide) << r.what;
    EXPECT_EQ(world_seams().movers_collide(r.ax, r.ay, r.axgo, r.aygo, r.bx, r.by, r.bxgo, r.bygo), r.collide)
        << r.what;
  }
}

TEST_F(Blocking, WithinATile) {
  struct Row {
    bool wraps;
    XYPair a, b;
    std::int32_t radius;
    bool within;
  };
  // Cropped maps use a fixed limit of 20 on each axis, so radius 40 does not admit 21. Wrapping
  // maps use the radius, inclusive: at radius 5, 5 passes and 6 fails. Distances also run over the
  // seam: 395 is 5 away from 0 on a map 400 wide.
  const Row rows[] = {
      {false, {0, 0}, {20, 20}, 5, true},  // 20 on a cropped map whatever the radius
      {false, {0, 0}, {21, 0}, 40, false},
      {false, {100, 100}, {80, 120}, 20, true},
      {false, {0, 0}, {380, 0}, 20, false},
      {true, {0, 0}, {390, 0}, 20, true},  // -390 modulo 380 is -10
      {true, {0, 0}, {30, 0}, 20, false},
      {true, {0, 0}, {5, 0}, 5, true},
      {true, {0, 0}, {6, 0}, 5, false},
      {true, {0, 0}, {395, 0}, 5, true},
      {true, {0, 0}, {0, 290}, 20, true},
  };
  for (const Row& r : rows) {
    fresh(r.wraps);
    EXPECT_EQ(within_a_tile(r.a, r.b, r.radius), r.within)
        << r.wraps << " " << r.b.x << "," << r.b.y << " r " << r.radius;
    EXPECT_EQ(world_seams().within_a_tile(r.a, r.b, r.radius), r.within);
  }
}

TEST_F(Blocking, DestinationInZone) {
  struct Row {
    bool wraps;
    XYPair position;
    std::int32_t xgo, ygo;
    bool in;
  };
  // The tile is the position cut down, not rounded: x 70 is column 3 and 59 is column 2. Movement
  // left shifts it by one tile, so 40 with xgo -20 counts as column 3, and on a wrapping map 0
  // with xgo 20 as column 19.
  const Row rows[] = {
      {false, {60, 80}, 0, 0, true},   {false, {40, 80}, -20, 0, true}, {false, {60, 80}, 0, 20, false},
      {false, {70, 80}, 0, 0, true},   {false, {59, 80}, 0, 0, false},  {true, {0, 80}, 20, 0, true},
      {true, {380, 60}, 0, -20, true},
  };
  for (const Row& r : rows) {
    fresh(r.wraps);
    zone(7, {3, 4});
    zone(7, {19, 4});
    EXPECT_EQ(destination_in_zone(7, r.position, r.xgo, r.ygo), r.in)
        << r.position.x << "," << r.position.y << " go " << r.xgo << "," << r.ygo;
    EXPECT_FALSE(destination_in_zone(8, r.position, r.xgo, r.ygo));
  }
}

TEST_F(Blocking, NpcAtPixel) {
  put(0, 0, {2, 2});
  put(1, 0, {2, 2}).id = -1;
  put(2, 1, {2, 2});
  // Overlaps slot 0 in part: it covers x 45 to 64 and y 50 to 69, so (50, 55) lies in both and
  // (40, 40) misses this one.
  npc_instances()[2].x = 45;
  npc_instances()[2].y = 50;
  put(3, 0, {2, 2}).id = 0;
  struct Row {
    XYPair p;
    // Which match to return, counting from 0 in index order; disabled instances join the count
    // only when asked. At (50, 55) index 2 is match 1, but match 2 once the disabled index 1 is
    // counted.
    std::int32_t n;
    bool disabled;
    // Shifts the NPCs' hit box down by that many pixels: with 10, slot 0 covers y 50 to 69, so 45
    // misses and 65 hits; with -5 it starts at 35.
    std::int32_t word11;
    std::int32_t index;
  };
  const Row rows[] = {
      {{40, 40}, 0, false, 0, 0},  {{40, 40}, 1, false, 0, -1}, {{40, 40}, 1, true, 0, 1},
      {{50, 55}, 1, false, 0, 2},  {{50, 55}, 2, false, 0, -1}, {{50, 55}, 2, true, 0, 2},
      {{59, 59}, 0, false, 0, 0},  {{60, 40}, 0, false, 0, -1}, {{40, 45}, 0, false, 10, -1},
      {{40, 65}, 0, false, 10, 0}, {{40, 35}, 0, false, -5, 0}, {{40, 40}, -1, true, 0, -1},
  };
  for (const Row& r : rows) {
    gmap()[11] = r.word11;
    EXPECT_EQ(npc_at_pixel(r.p, r.n, r.disabled), r.index)
        << r.p.x << "," << r.p.y << " n " << r.n << " word 11 " << r.word11;
  }
}

TEST_F(Blocking, TheZoneListFollowsTheTile) {
  for (std::int32_t z : {9, 3, 12}) zone(z, {2, 3});
  zone(5, {3, 3});
  NPCInstance& npc = put(4, 0, {2, 3});
  world_seams().update_npc_zones(4);
  EXPECT_EQ(npc_runtime()[4].zones, (std::vector<std::int32_t>{3, 9, 12}));
  npc.x = 55;  // still counted on (2, 3)
  update_npc_zones(4);
  EXPECT_EQ(npc_runtime()[4].zones, (std::vector<std::int32_t>{3, 9, 12}));
  npc.x = 60;
  update_npc_zones(4);
  EXPECT_EQ(npc_runtime()[4].zones, (std::vector<std::int32_t>{5}));
  // Row 20 lies below the last row, 14, so the list has to end up empty and not keep zone 5.
  npc.y = 400;
  update_npc_zones(4);
  EXPECT_TRUE(npc_runtime()[4].zones.empty());
  update_npc_zones(300);
}

}  // namespace
