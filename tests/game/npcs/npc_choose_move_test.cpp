// The movement types of an NPC standing on a tile, with the one generator
// seeded and the expected draws taken from the same seed: wandering, the
// simple followers' axis draw, chasing and avoiding with their ties and
// fallback, walking in place, wall following, pathfinding with its
// cooldown and warning; and the steps the obstruction tests refuse.
#include "game/npcs/npc_movement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/game_floor.h"
#include "game/npcs/npc_move_test_util.h"
#include "game/party/map_geometry.h"
#include "game/party/trail.h"
#include "gamedata/zonemaps.h"
#include "kit/message_sink.h"

namespace {

using npcmovetest::NpcMove;

// The step an instance standing on a tile has started: its direction, or
// -1 none.
std::int32_t started(const NPCInstance& n) {
  if (n.ygo > 0) return 0;
  if (n.xgo < 0) return 1;
  if (n.ygo < 0) return 2;
  if (n.xgo > 0) return 3;
  return -1;
}

struct Choose : NpcMove {
  std::int32_t choose(std::int32_t i, std::int32_t d) {
    NPCInstance& n = npc_instances()[std::size_t(i)];
    n.xgo = n.ygo = 0;
    npc_choose_move(i, npc_pools()[0][std::size_t(d)]);
    return started(n);
  }
};

TEST_F(Choose, TypesThatStandAndTheFacingWalkers) {
  struct Case {
    std::int32_t type, d, want;
  };
  const Case cases[] = {{0, 1, -1}, {16, 1, -1}, {-1, 1, -1}, {99, 0, -1},
                        {2, 1, 1},  {3, 0, 0},   {4, 3, 3},   {5, 2, 2}};
  for (const Case& c : cases) {
    def(0, c.type);
    npc(0, 0, {5, 5}, c.d);
    EXPECT_EQ(choose(0, 0), c.want) << "type " << c.type;
    EXPECT_EQ(npc_instances()[0].fr, 0) << "type " << c.type;
  }
}

TEST_F(Choose, WalkingInPlaceAnimatesEvenAtSpeedZero) {
  for (std::int32_t speed : {0, 4}) {
    def(0, 8, speed);
    NPCInstance& n = npc(0, 0, {5, 5}, 1);
    n.fr = 4;
    EXPECT_EQ(choose(0, 0), -1);
    EXPECT_EQ(n.fr, 5);
    choose(0, 0);
    EXPECT_EQ(n.fr, 0);
  }
  // Through the table's update, at speed 0 too.
  NPCInstance& n = npc(0, 0, {5, 5}, 1);
  ticks(7);
  EXPECT_EQ(n.fr, 1);
  EXPECT_EQ(n.x, 100);
}

TEST_F(Choose, EveryOtherTypeRestsAtSpeedZero) {
  for (std::int32_t type : {1, 2, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15}) {
    def(0, type, 0);
    npc(0, 0, {5, 5}, 1);
    seed_random(3);
    EXPECT_EQ(choose(0, 0), -1) << "type " << type;
    // Nothing was drawn either.
    const double next = random_unit();
    seed_random(3);
    EXPECT_EQ(random_unit(), next) << "type " << type;
  }
}

// Type 1 draws its chance first and its direction only when that passed.
std::vector<std::int32_t> wander_draws(std::int32_t seed, std::int32_t odds, std::int32_t decisions) {
  seed_random(seed);
  std::vector<std::int32_t> out;
  for (std::int32_t i = 0; i < decisions; ++i) out.push_back(random_int_below(100) < odds ? random_int_below(4) : -1);
  return out;
}

TEST_F(Choose, AWandererStepsWithChance25In100And5NearTheLeader) {
  NEEDS_OBSTRUCTION();  // the nearness test is the obstruction module's
  def(0, 1);
  struct Case {
    XYPair leader;
    std::int32_t odds;
  };
  const Case cases[] = {{{15, 12}, 25}, {{6, 6}, 5}, {{5, 5}, 5}, {{7, 5}, 25}};
  for (const Case& c : cases) {
    map.place_leader(c.leader.x, c.leader.y);
    const std::vector<std::int32_t> want = wander_draws(42, c.odds, 100);
    seed_random(42);
    std::vector<std::int32_t> got;
    npc(0, 0, {5, 5}, 0);
    for (std::int32_t i = 0; i < 100; ++i) got.push_back(choose(0, 0));
    EXPECT_EQ(got, want) << "leader " << c.leader.x << "," << c.leader.y;
    std::int32_t steps = 0;
    for (std::int32_t d : got) steps += d >= 0;
    EXPECT_GT(steps, c.odds / 5) << "leader " << c.leader.x << "," << c.leader.y;
    EXPECT_LT(steps, c.odds * 2) << "leader " << c.leader.x << "," << c.leader.y;
  }
}

TEST_F(Choose, TheSimpleFollowersDrawTheirAxisThenStepTowardOrAway) {
  struct Case {
    XYPair npc, leader;
    bool wraps;
    std::int32_t vertical, horizontal;  // the step toward the leader on each axis, -1 a random one
  };
  const Case cases[] = {
      {{5, 5}, {2, 1}, false, 0, 3},
      {{5, 5}, {9, 12}, false, 2, 1},
      {{5, 5}, {5, 9}, false, 2, -1},
      {{5, 5}, {8, 5}, false, -1, 1},
      // More than half a wrapping map away: the short way round.
      {{1, 2}, {18, 13}, true, 0, 3},
      {{1, 2}, {18, 13}, false, 2, 1},
      {{5, 5}, {14, 12}, true, 2, 1},
      {{5, 5}, {16, 13}, true, 0, 3},
  };
  for (std::int32_t type : {6, 7}) {
    def(0, type);
    for (const Case& c : cases) {
      map.set_map(20, 15, c.wraps);
      map.place_leader(c.leader.x, c.leader.y);
      for (std::int32_t seed = 1; seed <= 8; ++seed) {
        seed_random(seed);
        const bool vertical = random_int_below(100) < 50;
        std::int32_t want = vertical ? c.vertical : c.horizontal;
        if (want < 0) want = random_int_below(4);
        if (type == 7) want = (want + 2) % 4;
        seed_random(seed);
        npc(0, 0, c.npc, 0);
        EXPECT_EQ(choose(0, 0), want) << "type " << type << " leader " << c.leader.x << "," << c.leader.y
                                      << " seed " << seed;
        EXPECT_EQ(npc_instances()[0].d, want);
      }
    }
  }
}

TEST_F(Choose, ChasingClosesTheSmallerDifferenceAvoidingFleesTheLarger) {
  struct Case {
    XYPair leader;
    std::int32_t d, chase, avoid;
  };
  // The NPC stands on (10, 7).
  const Case cases[] = {
      {{10, 3}, 1, 0, 2},    // v.x 0: vertical
      {{14, 7}, 0, 1, 3},    // v.y 0: horizontal
      {{13, 8}, 0, 2, 3},    // |v.x| > |v.y|
      {{11, 12}, 0, 1, 0},   // |v.y| > |v.x|
      {{12, 9}, 0, 1, 3},    // a tie: horizontal for both
      {{8, 5}, 0, 3, 1},     // a tie up and left
      {{10, 7}, 2, 2, 2},    // on its tile: its facing
  };
  for (const Case& c : cases) {
    map.place_leader(c.leader.x, c.leader.y);
    def(0, 9);
    npc(0, 0, {10, 7}, c.d);
    EXPECT_EQ(choose(0, 0), c.chase) << "chase, leader " << c.leader.x << "," << c.leader.y;
    def(0, 10);
    npc(0, 0, {10, 7}, c.d);
    EXPECT_EQ(choose(0, 0), c.avoid) << "avoid, leader " << c.leader.x << "," << c.leader.y;
  }
  // The leader's tile is its trail position truncated, the NPC's rounded.
  map.place_leader(12, 9);
  cats()[0].x = 259;  // still tile 12
  def(0, 9);
  NPCInstance& n = npc(0, 0, {10, 7}, 0);
  n.y = 131;  // rounds to 7
  EXPECT_EQ(choose(0, 0), 1);
}

TEST_F(Choose, ChasingAndAvoidingTakeTheOtherAxisWhenTheirStepIsWalled) {
  NEEDS_OBSTRUCTION();
  struct Case {
    std::int32_t type;
    XYPair leader;
    std::int32_t walled, want;
  };
  const Case cases[] = {
      {9, {13, 8}, 2, 1},   // wants south, walled: east
      {9, {12, 9}, 1, 2},   // the tie wants east, walled: south
      {10, {13, 8}, 3, 0},  // wants west, walled: north
      {10, {11, 12}, 0, 3}, // wants north, walled: west
  };
  for (const Case& c : cases) {
    pass_map().data.assign(pass_map().data.size(), 0);
    wall(10, 7, c.walled);
    map.place_leader(c.leader.x, c.leader.y);
    def(0, c.type);
    npc(0, 0, {10, 7}, 0);
    EXPECT_EQ(choose(0, 0), c.want) << "type " << c.type << " leader " << c.leader.x << "," << c.leader.y;
  }
  // One difference 0: no fallback, the walled step is asked for.
  pass_map().data.assign(pass_map().data.size(), 0);
  wall(10, 7, 0);
  map.place_leader(10, 3);
  def(0, 9);
  npc(0, 0, {10, 7}, 1);
  EXPECT_EQ(choose(0, 0), 0);
}

// A room x 3-8, y 3-6 walled all round, a walled tile (12, 9) and one wall
// edge south of (16, 11), walked by the wall followers.
struct Walls : Choose {
  Walls() {
    for (std::int32_t x = 3; x <= 8; ++x) {
      wall(x, 3, 0);
      wall(x, 6, 2);
    }
    for (std::int32_t y = 3; y <= 6; ++y) {
      wall(3, y, 3);
      wall(8, y, 1);
    }
    for (std::int32_t dir = 0; dir < 4; ++dir) wall(12, 9, dir);
    wall(16, 11, 2);
  }
};

TEST_F(Walls, TheWallFollowersKeepTheWallOnTheirSide) {
  NEEDS_OBSTRUCTION();
  struct Case {
    std::int32_t type;
    XYPair start;
    std::int32_t d;
    std::vector<XYPair> want;
  };
  const Case cases[] = {
      // Along the room's top wall heading west the wall is on the right.
      {11, {5, 3}, 3, {{5, 3}, {4, 3}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {4, 6}, {5, 6}}},
      {12, {5, 3}, 1, {{5, 3}, {6, 3}, {7, 3}, {8, 3}, {8, 4}, {8, 5}, {8, 6}, {7, 6}}},
      {13, {5, 3}, 3, {{5, 3}, {4, 3}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {4, 6}, {5, 6}}},
      {14, {5, 3}, 1, {{5, 3}, {6, 3}, {7, 3}, {8, 3}, {8, 4}, {8, 5}, {8, 6}, {7, 6}}},
      // Round a walled tile, turning at each of its corners.
      {11, {12, 8}, 1, {{12, 8}, {13, 8}, {13, 9}, {13, 10}, {12, 10}, {11, 10}, {11, 9}, {11, 8}, {12, 8}}},
      {12, {12, 8}, 3, {{12, 8}, {11, 8}, {11, 9}, {11, 10}, {12, 10}, {13, 10}, {13, 9}, {13, 8}, {12, 8}}},
      // Round the two ends of a single wall edge (between (16, 11) and
      // (16, 12)): the corner is found one tile back.
      {11, {16, 11}, 1, {{16, 11}, {17, 11}, {17, 12}, {16, 12}, {15, 12}, {15, 11}, {16, 11}}},
      {13, {16, 11}, 1, {{16, 11}, {17, 11}, {17, 12}, {16, 12}, {15, 12}, {15, 11}, {16, 11}}},
      // Nothing near: straight on.
      {12, {12, 1}, 1, {{12, 1}, {13, 1}, {14, 1}, {15, 1}}},
  };
  for (const Case& c : cases) {
    def(0, c.type, 20);
    npc(0, 0, c.start, c.d);
    std::vector<XYPair> got{c.start};
    for (const XYPair& t : walk_tiles(0, 12)) {
      if (got.back().x != t.x || got.back().y != t.y) got.push_back(t);
      if (got.size() == c.want.size()) break;
    }
    ASSERT_EQ(got.size(), c.want.size()) << "type " << c.type;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].x, c.want[k].x) << "type " << c.type << " step " << k;
      EXPECT_EQ(got[k].y, c.want[k].y) << "type " << c.type << " step " << k;
    }
  }
}

TEST_F(Walls, ARetryingFollowerWaitsForAnNpcThenTakesTheSameStep) {
  NEEDS_OBSTRUCTION();
  def(0, 13, 20);
  def(1, 0, 0);
  NPCInstance& n = npc(0, 0, {5, 3}, 3);
  NPCInstance& block = npc(1, 1, {4, 3});
  ticks(1);
  EXPECT_EQ(n.x, 100);
  EXPECT_TRUE(npc_runtime()[0].bumped);
  EXPECT_EQ(n.d, 3);
  ticks(3);
  EXPECT_EQ(n.x, 100);
  EXPECT_EQ(n.d, 3);
  block.x = 100;
  block.y = 100;  // moved out of the way, off the room
  ticks(1);
  EXPECT_EQ(n.x, 80);
  EXPECT_FALSE(npc_runtime()[0].bumped);
  // Type 11 meets the NPC as a wall: it turns instead of waiting.
  def(0, 11, 20);
  npc(0, 0, {5, 3}, 3);
  npc(1, 1, {4, 3});
  ticks(1);
  EXPECT_EQ(npc_instances()[0].d, 2);
}

// What refuses a step, seen through the walk itself.
TEST_F(Choose, TheStepsTheObstructionTestsRefuse) {
  NEEDS_OBSTRUCTION();
  struct Case {
    const char* what;
    void (*set)(NpcMove&);
    bool blocked;
  };
  // The NPC on (5, 5) steps east to (6, 5).
  const Case cases[] = {
      {"a wall", [](NpcMove& f) { f.wall(5, 5, 1); }, true},
      {"a wall, walls suspended", [](NpcMove& f) { f.wall(5, 5, 1); gen()[44] = 1 << 4; }, false},
      {"a wall, ignore_walls", [](NpcMove& f) { f.wall(5, 5, 1); npc_instances()[0].ignore_walls = true; }, false},
      {"a wall, edge only (field 17)",
       [](NpcMove& f) { f.wall(5, 5, 1); SetNPCD(npc_pools()[0][0], npcdIgnorePassmap, 1); }, false},
      {"the map's edge, edge only",
       [](NpcMove&) {
         SetNPCD(npc_pools()[0][0], npcdIgnorePassmap, 1);
         npc_instances()[0].x = 380;
       },
       true},
      {"outside restriction zone (field 15)",
       [](NpcMove&) {
         SetNPCD(npc_pools()[0][0], npcdDefaultZone, 3);
         SetZoneTile(zone_map(), 3, 5, 5);
       },
       true},
      {"inside restriction zone",
       [](NpcMove&) {
         SetNPCD(npc_pools()[0][0], npcdDefaultZone, 3);
         SetZoneTile(zone_map(), 3, 6, 5);
       },
       false},
      {"outside the map's restriction zone (word 32)",
       [](NpcMove&) {
         gmap()[32] = 4;
         SetZoneTile(zone_map(), 4, 5, 5);
       },
       true},
      {"into avoidance zone (field 16)",
       [](NpcMove&) {
         SetNPCD(npc_pools()[0][0], npcdDefaultWallZone, 5);
         SetZoneTile(zone_map(), 5, 6, 5);
       },
       true},
      {"into the map's avoidance zone (word 33)",
       [](NpcMove&) {
         gmap()[33] = 6;
         SetZoneTile(zone_map(), 6, 6, 5);
       },
       true},
      {"another NPC there", [](NpcMove& f) { f.npc(1, 1, {6, 5}); }, true},
      {"another NPC bound there",
       [](NpcMove& f) {
         NPCInstance& o = f.npc(1, 1, {6, 4});
         o.ygo = -20;
       },
       true},
      {"a non-obstructing NPC", [](NpcMove& f) { f.npc(1, 1, {6, 5}).not_obstruction = true; }, false},
      {"an NPC, obstruction suspended", [](NpcMove& f) { f.npc(1, 1, {6, 5}); gen()[44] = 1 << 2; }, false},
      {"the leader", [](NpcMove& f) { f.map.place_leader(6, 5); }, true},
      {"the leader, a step-on NPC",
       [](NpcMove& f) {
         f.map.place_leader(6, 5);
         SetNPCD(npc_pools()[0][0], npcdActivation, 2);
       },
       false},
      {"a follower",
       [](NpcMove& f) {
         f.map.place_leader(8, 5);
         for (std::int32_t e = 1; e <= 60; ++e) cats()[e] = {120, 100, 0, 3};
       },
       false},
  };
  for (const Case& c : cases) {
    pass_map().data.assign(pass_map().data.size(), 0);
    zonemap_init(zone_map(), 20, 15);
    gen()[44] = 0;
    gmap()[32] = gmap()[33] = 0;
    map.place_leader(2, 12);
    npc_pools()[0][0] = NPCDefinition{};
    def(0, 2, 20);
    def(1, 0, 0);
    for (NPCInstance& m : npc_instances()) m = NPCInstance{};
    NPCInstance& n = npc(0, 0, {5, 5}, 1);
    c.set(*this);
    const std::int32_t x = n.x;
    ticks(1);
    EXPECT_EQ(n.x != x, !c.blocked) << c.what;
  }
}

TEST_F(Choose, APathStepWaitsItsCooldownAndAGiveUpWarnsAtSpeedZero) {
  def(0, 0, 4);
  npc(0, 0, {5, 5}, 1);
  NpcRuntime& rt = npc_runtime()[0];
  // A path to its own tile is no path: it waits 10 decisions.
  rt.pathing = kNpcPathToNpc;
  rt.target_npc = 0;
  choose(0, 0);
  EXPECT_EQ(rt.cooldown, 10);
  for (std::int32_t i = 9; i >= 0; --i) {
    EXPECT_EQ(choose(0, 0), -1);
    EXPECT_EQ(rt.cooldown, i);
  }
  // A stop-after count: no cooldown, and when the still ticks reach it the
  // path is given up, with a warning at speed 0 only.
  for (std::int32_t speed : {4, 0}) {
    testkit::MessageSinkScope sink;
    def(0, 0, speed);
    rt = NpcRuntime{};
    rt.pathing = kNpcPathToNpc;
    rt.stop_after_stillticks = 3;
    rt.stillticks = 2;
    choose(0, 0);
    EXPECT_EQ(rt.cooldown, 0);
    rt.stillticks = 3;
    choose(0, 0);
    EXPECT_EQ(sink.has(ErrorLevel::LogOnly,
                       "warning: gave up NPC pathfinding because NPC has zero speed and stop_after_stillticks specified"),
              speed == 0);
    EXPECT_EQ(sink.messages().size(), speed == 0 ? 1u : 0u);
  }
}

TEST_F(Choose, AtSpeedZeroAPathEndsAtItsFirstStepOrWarnsWhenItHasStoodTooLong) {
  NEEDS_OBSTRUCTION();
  NEEDS_PATHFINDER();
  def(0, 0, 0);
  NPCInstance& n = npc(0, 0, {5, 5}, 1);
  NpcRuntime& rt = npc_runtime()[0];
  rt.pathing = kNpcPathToTile;
  rt.target_x = 9;
  rt.target_y = 5;
  {
    testkit::MessageSinkScope sink;
    ticks(1);
    EXPECT_EQ(rt.pathing, kNpcPathNone);
    EXPECT_EQ(n.x, 100);
    EXPECT_TRUE(sink.empty());
  }
  // Having stood 3 ticks, a path that gives up after 2 is given up at once.
  ticks(2);
  EXPECT_EQ(rt.stillticks, 3);
  rt.pathing = kNpcPathToTile;
  rt.target_x = 9;
  rt.target_y = 5;
  rt.stop_after_stillticks = 2;
  testkit::MessageSinkScope sink;
  ticks(1);
  EXPECT_EQ(rt.pathing, kNpcPathNone);
  EXPECT_EQ(rt.stop_after_stillticks, 0);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                              "warning: gave up NPC pathfinding because NPC has zero speed and stop_after_stillticks "
                              "specified"}));
}

TEST_F(Choose, APathEndsWhenItsTargetIsGoneOrReached) {
  def(0, 0, 4);
  NpcRuntime& rt = npc_runtime()[0];
  struct Case {
    const char* what;
    std::int32_t mode, target_npc, tx, ty;
    bool stop_when_reached;
  };
  const Case cases[] = {
      {"target NPC unused", kNpcPathToNpc, 7, 0, 0, false},
      {"target NPC disabled", kNpcPathToNpc, 8, 0, 0, false},
      {"target index out of the table", kNpcPathToNpc, 300, 0, 0, false},
      {"target index negative", kNpcPathToNpc, -4, 0, 0, false},
      {"next to the target NPC", kNpcPathToNpc, 9, 0, 0, true},
      {"on the target tile", kNpcPathToTile, 0, 5, 5, false},
  };
  for (const Case& c : cases) {
    npc(0, 0, {5, 5}, 1);
    npc(8, 0, {9, 9}).id = -1;
    npc(9, 0, {6, 5});
    rt = NpcRuntime{};
    rt.pathing = c.mode;
    rt.target_npc = c.target_npc;
    rt.target_x = c.tx;
    rt.target_y = c.ty;
    rt.stop_when_reached = c.stop_when_reached;
    rt.cooldown = 0;
    const bool cancel_built = [&] {
      NpcRuntime probe = rt;
      cancel_npc_pathing(0);
      const bool built = rt.pathing == kNpcPathNone;
      rt = probe;
      return built;
    }();
    ASSERT_TRUE(cancel_built);
    EXPECT_EQ(choose(0, 0), -1) << c.what;
    EXPECT_EQ(rt.pathing, kNpcPathNone) << c.what;
    EXPECT_EQ(rt.cooldown, 0) << c.what;
  }
}

TEST_F(Choose, PathsGoRoundWallsToTheLeaderAnNpcOrATile) {
  NEEDS_OBSTRUCTION();
  NEEDS_PATHFINDER();
  // A wall between columns 9 and 10, rows 0-10: the way round is by row 11.
  for (std::int32_t y = 0; y <= 10; ++y) wall(9, y, 1);
  def(0, kMovePathToLeader, 20);
  map.place_leader(12, 2);
  NPCInstance& n = npc(0, 0, {7, 2}, 0);
  const std::vector<XYPair> tiles = walk_tiles(0, 60);
  ASSERT_FALSE(tiles.empty());
  bool went_round = false;
  for (const XYPair& t : tiles) went_round |= t.y == 11;
  EXPECT_TRUE(went_round);
  // It ends next to the leader, who stands in its way.
  EXPECT_EQ(tile_distance(tile_of(n), {12, 2}), 1);

  // A tile target: it walks there and the path ends.
  def(0, 0, 20);
  npc(0, 0, {7, 2}, 0);
  npc_runtime()[0] = NpcRuntime{};
  npc_runtime()[0].pathing = kNpcPathToTile;
  npc_runtime()[0].target_x = 14;
  npc_runtime()[0].target_y = 4;
  walk_tiles(0, 80);
  EXPECT_EQ(tile_of(npc_instances()[0]).x, 14);
  EXPECT_EQ(tile_of(npc_instances()[0]).y, 4);
  EXPECT_EQ(npc_runtime()[0].pathing, kNpcPathNone);
}

TEST_F(Choose, APathOnABigMapSearchesAThousandNodesAndStillSteps) {
  NEEDS_PATHFINDER();
  map.set_map(100, 100);
  def(0, kMovePathToLeader, 4);
  map.place_leader(99, 99);
  npc(0, 0, {0, 0}, 0);
  const std::int32_t d = choose(0, 0);
  EXPECT_TRUE(d == 1 || d == 2) << d;
  // A leader walled in: it heads for the tile beside the wall nearest him.
  map.set_map(20, 15);
  map.place_leader(10, 7);
  for (std::int32_t dir = 0; dir < 4; ++dir) wall(10, 7, dir);
  npc(0, 0, {10, 2}, 1);
  const std::vector<XYPair> tiles = walk_tiles(0, 40);
  ASSERT_FALSE(tiles.empty());
  EXPECT_EQ(tiles.back().x, 10);
  EXPECT_EQ(tiles.back().y, 6);
}

TEST_F(Choose, APathPlansRoundOtherNpcsUnlessItsModeIgnoresThem) {
  NEEDS_OBSTRUCTION();
  NEEDS_PATHFINDER();
  // A corridor along row 5 from x 4 to 14, walled north and south, with an
  // NPC standing in it; the leader beyond its east end.
  for (std::int32_t x = 4; x <= 14; ++x) {
    wall(x, 5, 0);
    wall(x, 5, 2);
  }
  def(1, 0, 0);
  map.place_leader(17, 5);
  struct Case {
    std::int32_t field18, word378;
    bool around;
  };
  const Case cases[] = {{0, 0, true}, {1, 0, true}, {2, 0, false}, {0, 2, false}, {1, 2, true}};
  for (const Case& c : cases) {
    SetNPCD(def(0, kMovePathToLeader), npcdMoveSetting, c.field18);
    gmap()[378] = c.word378;
    npc(0, 0, {3, 5}, 1);
    npc(1, 1, {8, 5});
    const std::int32_t d = choose(0, 0);
    EXPECT_EQ(d != 1, c.around) << "field 18 " << c.field18 << " word 378 " << c.word378 << " first step " << d;
  }
}

TEST_F(Choose, StartUpFillsTheLoopsNpcSlot) {
  install_game_hooks();
  EXPECT_EQ(game_loop_hooks().update_npcs, &update_npcs);
}

}  // namespace
