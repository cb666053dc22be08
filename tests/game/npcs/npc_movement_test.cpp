// An NPC's tick: its step at its speed, the refused step and the turning
// types' answer, the crop map's edge, the touch of the leader, and the
// per-tick update of the table (the ridden vehicle, the text box's
// speaker, the suspend bits, still ticks).
#include "game/npcs/npc_movement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/npcs/npc_move_test_util.h"
#include "game/party/trail.h"

namespace {

using npcmovetest::NpcMove;

std::vector<std::string> g_used;
bool g_box_up = false;

struct NpcTick : NpcMove {
  NpcTick() {
    g_used.clear();
    g_box_up = false;
    GameLoopHooks h = game_loop_hooks();
    h.use_npc = [](std::int32_t mode, std::int32_t i) {
      g_used.push_back("npc " + std::to_string(i) + " mode " + std::to_string(mode));
      return true;
    };
    h.textbox_showing = [] { return g_box_up; };
    set_game_loop_hooks(h);
  }
};

TEST_F(NpcTick, AStepTakesItsSpeedEachTickAndEndsOnTheTile) {
  def(0, 0, 7);
  NPCInstance& n = npc(0, 0, {5, 5});
  n.xgo = -20;
  const std::int32_t want_x[] = {107, 114, 120};
  for (std::int32_t t = 0; t < 3; ++t) {
    const bool reached = npc_move_tick(0, npc_pools()[0][0]);
    EXPECT_EQ(n.x, want_x[t]) << "tick " << t + 1;
    EXPECT_EQ(reached, t == 2) << "tick " << t + 1;
  }
  EXPECT_EQ(n.xgo, 0);
  // The walk counter runs through the cycle of 6 and wraps.
  EXPECT_EQ(n.fr, 3);
  n.fr = 5;
  n.ygo = 20;
  npc_move_tick(0, npc_pools()[0][0]);
  EXPECT_EQ(n.fr, 0);
  EXPECT_EQ(n.y, 93);
}

TEST_F(NpcTick, SpeedZeroOrBelowNeverMovesAndDropsTheStep) {
  for (std::int32_t speed : {0, -3, -32768}) {
    def(0, 2, speed);
    NPCInstance& n = npc(0, 0, {5, 5}, 1);
    n.xgo = -20;
    for (std::int32_t t = 0; t < 5; ++t) npc_move_tick(0, npc_pools()[0][0]);
    EXPECT_EQ(n.x, 100) << "speed " << speed;
    EXPECT_EQ(n.xgo, 0) << "speed " << speed;
    // Its type chooses nothing either.
    npc_choose_move(0, npc_pools()[0][0]);
    EXPECT_EQ(n.xgo, 0) << "speed " << speed;
  }
}

TEST_F(NpcTick, SpeedZeroCancelsAPathAtTheFirstStep) {
  def(0, 0, 0);
  NPCInstance& n = npc(0, 0, {5, 5});
  NpcRuntime& rt = npc_runtime()[0];
  rt.pathing = kNpcPathToTile;
  rt.target_x = 9;
  rt.target_y = 5;
  rt.cooldown = 3;
  n.xgo = -20;
  npc_move_tick(0, npc_pools()[0][0]);
  EXPECT_EQ(rt.pathing, kNpcPathNone);
  EXPECT_EQ(rt.target_x, -1);
  EXPECT_EQ(rt.target_y, -1);
  EXPECT_EQ(rt.cooldown, 0);
  EXPECT_EQ(n.x, 100);
}

struct BumpCase {
  std::int32_t type, d, reason, want_d;
  bool want_bumped;
};

TEST_F(NpcTick, TheTurningTypesAnswerARefusedStep) {
  const BumpCase cases[] = {
      {2, 1, 1, 3, false}, {2, 0, 4, 2, false}, {3, 3, 1, 0, false}, {3, 1, 5, 2, false},
      {4, 0, 1, 3, false}, {4, 2, 4, 1, false}, {0, 1, 1, 1, false}, {1, 2, 4, 2, false},
      {11, 1, 4, 1, false}, {13, 1, 1, 1, false}, {13, 1, 2, 1, false}, {13, 1, 4, 1, true},
      {14, 3, 5, 3, true}, {14, 3, 3, 3, false}, {15, 0, 4, 0, false},
  };
  for (const BumpCase& c : cases) {
    def(0, c.type);
    npc(0, 0, {5, 5}, c.d);
    npc_runtime()[0].bumped = false;
    npc_bumped(0, npc_pools()[0][0], c.reason);
    EXPECT_EQ(npc_instances()[0].d, c.want_d) << "type " << c.type << " reason " << c.reason;
    EXPECT_EQ(npc_runtime()[0].bumped, c.want_bumped) << "type " << c.type << " reason " << c.reason;
  }
  // Type 5 draws its new direction from the one generator.
  def(0, 5);
  for (std::int32_t seed : {1, 2, 3, 4, 5, 6}) {
    seed_random(seed);
    const std::int32_t want = random_int_below(4);
    seed_random(seed);
    npc(0, 0, {5, 5}, 0);
    npc_bumped(0, npc_pools()[0][0], 1);
    EXPECT_EQ(npc_instances()[0].d, want) << "seed " << seed;
  }
}

TEST_F(NpcTick, ACropMapsEdgeStopsTheStepAndTurnsTheWalker) {
  // With the map's walls suspended nothing refuses the step first: the edge
  // clamps it mid-walk.
  gen()[44] = 1 << 4;
  def(0, 2, 5);
  NPCInstance& n = npc(0, 0, {19, 5}, 1);
  n.x = 378;
  n.xgo = -7;
  npc_move_tick(0, npc_pools()[0][0]);
  EXPECT_EQ(n.x, 380);
  EXPECT_EQ(n.xgo, 0);
  EXPECT_EQ(n.d, 3);
  n.d = 1;
  n.xgo = -20;
  EXPECT_FALSE(npc_move_tick(0, npc_pools()[0][0]));
  EXPECT_EQ(n.x, 380);
  EXPECT_EQ(n.xgo, 0);
  EXPECT_EQ(n.d, 3);
  // One held still, or walking a path, does not turn.
  for (bool held : {true, false}) {
    n.suspend_move = held;
    npc_runtime()[0].pathing = held ? kNpcPathNone : kNpcPathToTile;
    n.d = 1;
    n.xgo = -20;
    npc_move_tick(0, npc_pools()[0][0]);
    EXPECT_EQ(n.d, 1) << (held ? "suspend_move" : "pathing");
  }
  npc_runtime()[0].pathing = kNpcPathNone;
  // A wrapping map takes it round instead.
  map.set_map(20, 15, true);
  n.suspend_move = false;
  n.d = 1;
  n.xgo = -20;
  for (std::int32_t t = 0; t < 4; ++t) npc_move_tick(0, npc_pools()[0][0]);
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.d, 1);
}

TEST_F(NpcTick, TheLeaderInTheWayTurnsAWalkerOnceAWalkCycle) {
  NEEDS_OBSTRUCTION();
  map.place_leader(6, 5);
  for (std::int32_t type : {2, 3, 4}) {
    def(0, type);
    NPCInstance& n = npc(0, 0, {5, 5}, 1);
    n.fr = 0;
    std::int32_t turns = 0;
    // Each tick the step east is refused; only the tick on which the walk
    // counter closes its cycle (5) answers.
    for (std::int32_t t = 0; t < 12; ++t) {
      const std::int32_t before = n.d;
      n.d = 1;
      n.xgo = -20;
      npc_move_tick(0, npc_pools()[0][0]);
      if (n.d != 1) ++turns;
      EXPECT_EQ(n.d != 1, n.fr == 5) << "type " << type << " tick " << t << " from " << before;
      EXPECT_EQ(n.x, 100);
    }
    EXPECT_EQ(turns, 2) << "type " << type;
  }
  // A retrying wall follower waits and keeps its direction.
  def(0, 13);
  NPCInstance& n = npc(0, 0, {5, 5}, 1);
  for (std::int32_t t = 0; t < 6; ++t) {
    n.xgo = -20;
    npc_move_tick(0, npc_pools()[0][0]);
    EXPECT_TRUE(npc_runtime()[0].bumped);
    EXPECT_EQ(n.d, 1);
  }
}

TEST_F(NpcTick, ATouchNpcIsUsedWhenItWalksNextToTheLeader) {
  NEEDS_OBSTRUCTION();
  map.place_leader(8, 8);
  SetNPCD(def(0, 2, 20), npcdActivation, 1);
  // Onto the tile diagonal to the leader's.
  NPCInstance& n = npc(0, 0, {6, 7}, 1);
  n.xgo = -20;
  npc_move_tick(0, npc_pools()[0][0]);
  EXPECT_EQ(g_used, (std::vector<std::string>{"npc 0 mode 1"}));
  // Not while a box is up, and not one that is used by the key.
  g_used.clear();
  g_box_up = true;
  n.xgo = 20;
  npc_move_tick(0, npc_pools()[0][0]);
  g_box_up = false;
  SetNPCD(npc_pools()[0][0], npcdActivation, 0);
  n.xgo = -20;
  npc_move_tick(0, npc_pools()[0][0]);
  EXPECT_TRUE(g_used.empty());
  // One standing beside the leader is not: only the leader bumping into it
  // uses it.
  def(0, 0, 4);
  SetNPCD(npc_pools()[0][0], npcdActivation, 1);
  npc(0, 0, {7, 7});
  ticks(3);
  EXPECT_TRUE(g_used.empty());
}

TEST_F(NpcTick, TheUpdateRunsTheTypeOnlyOnATileAndWhenAllowed) {
  def(0, 2, 5);
  NPCInstance& n = npc(3, 0, {5, 5}, 1);
  ticks(1);
  EXPECT_EQ(n.x, 105);
  EXPECT_EQ(n.xgo, -15);
  ticks(3);
  EXPECT_EQ(n.x, 120);
  EXPECT_EQ(npc_runtime()[3].stillticks, 0);

  struct Hold {
    const char* what;
    void (*set)(NPCInstance&);
  };
  const Hold holds[] = {
      {"suspend_move", [](NPCInstance& m) { m.suspend_move = true; }},
      {"npcs suspended", [](NPCInstance&) { gen()[44] = 1; }},
      {"the box's speaker", [](NPCInstance&) {
         g_box_up = true;
         textbox_state().speaker = 3;
       }},
  };
  for (const Hold& h : holds) {
    npc(3, 0, {5, 5}, 1);
    npc_runtime()[3].stillticks = 0;
    h.set(npc_instances()[3]);
    ticks(3);
    EXPECT_EQ(npc_instances()[3].x, 100) << h.what;
    EXPECT_EQ(npc_runtime()[3].stillticks, 3) << h.what;
    // A step already begun is finished.
    npc_instances()[3].xgo = -20;
    ticks(4);
    EXPECT_EQ(npc_instances()[3].x, 120) << h.what;
    gen()[44] = 0;
    g_box_up = false;
    textbox_state().speaker = -1;
  }
  // Only the box's own speaker waits.
  npc(3, 0, {5, 5}, 1);
  g_box_up = true;
  textbox_state().speaker = 4;
  ticks(1);
  EXPECT_EQ(npc_instances()[3].x, 105);
}

TEST_F(NpcTick, APathGoesOnWhileTheTypeIsHeld) {
  def(0, 0, 5);
  NPCInstance& n = npc(3, 0, {5, 5}, 1);
  n.suspend_move = true;
  gen()[44] = 1;
  npc_runtime()[3].pathing = kNpcPathToTile;
  npc_runtime()[3].target_x = 5;
  npc_runtime()[3].target_y = 5;
  npc_runtime()[3].cooldown = 2;
  ticks(1);
  // The path's step ran: its cooldown counted down.
  EXPECT_EQ(npc_runtime()[3].cooldown, 1);
}

TEST_F(NpcTick, DisabledUnusedAndUndefinedInstancesAreLeftAlone) {
  def(0, 2, 5);
  NPCInstance& hidden = npc(0, 0, {5, 5}, 1);
  hidden.id = -1;
  NPCInstance& past = npc(1, 0, {5, 7}, 1);
  past.id = 99;  // past the pool of 8
  ticks(3);
  EXPECT_EQ(hidden.x, 100);
  EXPECT_EQ(past.x, 100);
  EXPECT_EQ(npc_runtime()[0].stillticks, 0);
}

TEST_F(NpcTick, TheRiddenVehicleKeepsToTheLeader) {
  def(0, 2, 5);
  NPCInstance& boat = npc(4, 0, {5, 5}, 3);
  map.place_leader(9, 9, 1);
  cats()[0].z = 7;
  hero_motion()[0].walk_counter = 4;
  VehicleState& v = vehicle_state();
  v.active = true;
  v.npc = 4;
  ticks(1);
  EXPECT_EQ(boat.x, 180);
  EXPECT_EQ(boat.y, 180);
  EXPECT_EQ(boat.z, 7);
  EXPECT_EQ(boat.d, 1);
  EXPECT_EQ(boat.fr, 4);
  EXPECT_EQ(boat.xgo, 0);
  // While the party walks onto it (or off it, or the dismount's scripts
  // are queued) it stays; its own type never runs.
  for (bool VehicleState::*phase : {&VehicleState::mounting, &VehicleState::ahead, &VehicleState::trigger_cleanup}) {
    v.*phase = true;
    cats()[0].x = 200;
    ticks(2);
    EXPECT_EQ(boat.x, 180);
    EXPECT_EQ(boat.xgo, 0);
    v.*phase = false;
    cats()[0].x = 180;
  }
  vehicle_state() = VehicleState{};
}

}  // namespace
