// The party's tick on a 20 by 15 map: step lengths, followers, the map's
// edges, the suspended caterpillar, pushing and touching NPCs through
// recording seams, harm tiles (with the HP arithmetic at the int32 ends),
// step-on NPCs, random battles and their instead-of-battle script, the
// each-step script, the formation rotation and a new game's placing.
#include "game/party/party_movement.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/game_screen.h"
#include "game/loop_hooks.h"
#include "game/party/move_test_util.h"
#include "game/party/walls.h"
#include "gamedata/session.h"
#include "kit/fixtures.h"
#include "script/fibres.h"
#include "script/plotstrings.h"
#include "script/run_hooks.h"

namespace {

using movetest::MapScope;
using movetest::set_general_bitset;

// The recording seams below are lambdas that capture nothing, so what they saw and the answers
// they should give live in these globals. The fixture's constructor puts them back for each test;
// a test that changes one midway has to restore it itself.
std::vector<std::string> g_trace;
bool g_npc_blocked = false;
bool g_collide = true;

// The MapScope member is built before the constructor's body runs and destroyed after ~Party. The
// map, the seams and the trail are therefore at their start when the recording seams go in, and
// are reset again once the test is over.
struct Party : ::testing::Test {
  MapScope map;
  Party() {
    g_trace.clear();
    g_npc_blocked = false;
    g_collide = true;
    // The current hooks are read, one is replaced and the whole set goes back, so the other hooks
    // keep their values. The seams and script hooks below are handled the same way.
    GameLoopHooks h = game_loop_hooks();
    h.use_npc = [](std::int32_t mode, std::int32_t i) {
      g_trace.push_back("use npc " + std::to_string(i) + " mode " + std::to_string(mode));
      return true;
    };
    set_game_loop_hooks(h);
    WorldSeams s = world_seams();
    // Positions are ignored: with g_collide on, the answer depends only on whether the second
    // mover, here the hero, still has a step to make. An NPC therefore obstructs a moving hero
    // from wherever it stands, and a hero at rest collides with nothing.
    s.movers_collide = [](std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t bxgo, std::int32_t bygo) { return g_collide && (bxgo != 0 || bygo != 0); };
    s.within_a_tile = [](XYPair, XYPair, std::int32_t) { return true; };
    // The answer and the reason both follow g_npc_blocked. The trace line holds the step proposed
    // for the NPC, so a test can also tell that the question was not asked at all.
    s.npc_move_blocked = [](std::int32_t i, std::int32_t xgo, std::int32_t ygo, std::int32_t& reason) {
      g_trace.push_back("npc test " + std::to_string(i) + " " + std::to_string(xgo) + "," + std::to_string(ygo));
      reason = g_npc_blocked ? 1 : 0;
      return g_npc_blocked;
    };
    set_world_seams(s);
    // Rank, slot and hero id all coincide here. HP starts 10 below its maximum, which leaves room
    // to tell a capped cure from an uncapped one.
    for (std::int32_t slot = 0; slot < 4; ++slot) {
      party()[slot].id = slot;
      party()[slot].stats.cur[kStatHP] = 50;
      party()[slot].stats.max[kStatHP] = 60;
      hero_motion()[slot].slot = slot;
    }
    npc_pools()[0] = NPCDefinitionPool(3);
    map.place_leader(5, 5, 1);
    // The argument names are kept for the script log only.
    ScriptRunHooks run = script_run_hooks();
    run.script_log_on = [] { return true; };
    set_script_run_hooks(run);
    // Walk frame period 3: the counter wraps within 0..5.
    gen()[229] = 3;
  }
  ~Party() { reset_script_run_hooks(); }
  // force is handed on unchanged; the step-on test passes -1 to fire the triggers without a step.
  void tick(std::int32_t n = 1, std::int32_t force = 0) {
    for (std::int32_t i = 0; i < n; ++i) update_heroes_and_steps(force);
  }
  // Steps count down in pixels and their sign is reversed: xgo = -20 moves the leader one tile
  // east, ygo = -20 one tile south. At the starting speed of 4 the default 5 ticks finish the step
  // exactly (5 * 4 = 20); fewer ticks leave it under way.
  void walk(std::int32_t xgo, std::int32_t ygo, std::int32_t ticks = 5) {
    hero_motion()[0].xgo = xgo;
    hero_motion()[0].ygo = ygo;
    tick(ticks);
  }
  // NPC instance i of definition d (0-2), with its activation and push type.
  NPCInstance& npc(std::int32_t i, std::int32_t d, std::int32_t activation, std::int32_t push, XYPair tile) {
    // Activation and push type belong to the definition, not the instance. Two NPCs made with the
    // same d share them, and the later call decides for both.
    SetNPCD(npc_pools()[0][std::size_t(d)], npcdActivation, activation);
    SetNPCD(npc_pools()[0][std::size_t(d)], npcdPushability, push);
    NPCInstance& n = npc_instances()[std::size_t(i)];
    // Clearing the instance first drops any step or not_obstruction flag left by an earlier call
    // with the same index. The returned reference lets a test set such fields afterwards.
    n = NPCInstance{};
    n.id = d + 1;
    n.x = tile.x * 20;
    n.y = tile.y * 20;
    return n;
  }
  // Formation set n of the game's .efs: frequency, tag and the formation
  // numbers (-1 none; stored + 1).
  void formation_set(std::int32_t n, std::int32_t frequency, std::int32_t tag, const std::vector<std::int32_t>& ids) {
    // Sets count from 1 and take 25 words each, so set 2 is written at word 25, after a first set
    // of zeros. Each call writes the file anew, so only the set of the latest call has contents.
    std::vector<std::int32_t> words(std::size_t(25 * n), 0);
    std::vector<std::int32_t> rec(25, 0);
    rec[0] = frequency;
    // Ids {-1, 3, 5} are stored as 0, 4, 6, and the entries past the end of the list become 0 as
    // well, which means no formation.
    for (std::size_t i = 0; i < 20; ++i) rec[1 + i] = i < ids.size() ? ids[i] + 1 : 0;
    rec[21] = tag;
    std::copy(rec.begin(), rec.end(), words.begin() + 25 * (n - 1));
    testkit::Bytes b;
    for (std::int32_t w : words) testkit::put_le16(b, std::uint16_t(w));
    // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_TRUE(testkit::write_file(map.file("t.efs"), b));
  }
  // One line per queued script: id, trigger type, location and log text. Reading does not empty
  // the queue, so a test that looks twice calls clear_trigger_queue in between.
  std::vector<std::string> queued() const {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < queued_fibre_count(); ++i) {
      const ScriptFibre& f = queued_fibre(i);
      out.push_back(std::to_string(f.id) + " " + f.trigger_type + " [" + f.location + "] " + f.log_text);
    }
    return out;
  }
  std::int32_t hp(std::int32_t slot) { return party()[slot].stats.cur[kStatHP]; }
};

TEST_F(Party, Speed7TakesThreeTicksAndTheStepEndsOnTheThird) {
  gmap()[14] = 9;  // each-step script: shows when the step is done
  hero_motion()[0].speed = 7;
  hero_motion()[0].xgo = -20;
  // 20 is not a multiple of 7, so the last tick moves only what is left: 7 + 7 + 6. A full third
  // move would end at 121, off the tile.
  const std::int32_t want_x[] = {107, 114, 120};
  for (std::int32_t t = 0; t < 3; ++t) {
    tick();
    EXPECT_EQ(cats()[0].x, want_x[t]) << "tick " << t + 1;
    EXPECT_EQ(queued_fibre_count(), t == 2 ? 1 : 0) << "tick " << t + 1;
  }
  EXPECT_EQ(hero_motion()[0].xgo, 0);
  // A follower walks the trail: rank 1 (entry 5) stood on the leader's
  // old tile.
  EXPECT_EQ(hero_trail_pos(1).x, 100);
}

TEST_F(Party, ARankOfSpeed0StillFollowsOnlyItsOwnMotionIsCleared) {
  hero_motion()[1].speed = 0;
  hero_motion()[1].xgo = -20;
  // Two steps take the leader from 100 to 140. Rank 1 reads the trail five entries back, one step
  // of five ticks, and so stands at 120; rank 2 reads ten back and is still at 100.
  walk(-20, 0);
  EXPECT_EQ(hero_motion()[1].xgo, 0);
  walk(-20, 0);
  EXPECT_EQ(cats()[0].x, 140);
  EXPECT_EQ(hero_trail_pos(1).x, 120);
  EXPECT_EQ(hero_trail_pos(1).dir, 1);
  EXPECT_EQ(hero_trail_pos(2).x, 100);
}

TEST_F(Party, ACropMapClampsAtItsEdgeAndAWrappingMapWrapsAround) {
  gen()[44] = 1 << 3;  // "herowalls" suspended: nothing stops the step first
  map.place_leader(19, 5, 1);
  // The map is 20 * 20 = 400 pixels wide, so the last tile starts at 380. The first tick would
  // reach 384; it is clamped to 380 and the rest of the step is dropped.
  walk(-20, 0, 1);
  EXPECT_EQ(cats()[0].x, 380);
  EXPECT_EQ(hero_motion()[0].xgo, 0);
  // A position a script set far off the map saturates rather than wrapping
  // round to the west edge.
  cats()[0].x = std::numeric_limits<std::int32_t>::max() - 2;
  // The position is 2 below the int32 limit and the move adds 4, so a plain 32-bit sum would turn
  // negative and clamp to 0 instead of 380.
  hero_motion()[0].speed = 4;
  walk(-20, 0, 1);
  EXPECT_EQ(cats()[0].x, 380);

  gen()[44] = 0;
  map.set_map(20, 15, true);
  // The bottom right corner is at (380, 280). One step east reaches 400, the map's width, and
  // becomes 0; one step south reaches 300, its height, and becomes 0 too.
  map.place_leader(19, 14, 1);
  walk(-20, 0);
  EXPECT_EQ(cats()[0].x, 0);
  walk(0, -20);
  EXPECT_EQ(cats()[0].y, 0);
  // A walled edge of a crop map refuses the step at its start.
  map.set_map(20, 15, false);
  map.place_leader(19, 5, 1);
  walk(-20, 0, 1);
  EXPECT_EQ(cats()[0].x, 380);
  EXPECT_EQ(hero_motion()[0].xgo, 0);
}

TEST_F(Party, WithTheCaterpillarSuspendedEachRankHasItsOwnStep) {
  // Bit 5 suspends the caterpillar, and bitset 1 makes each rank a walker with its own harm check.
  // Only rank 1 is given a step, so whatever belongs to the leader's step, such as the each-step
  // script in word 14, must stay quiet.
  gen()[44] = 1 << 5;
  set_general_bitset(1, true);
  map.set_pass(6, 5, kPassHarmBit);
  gmap()[9] = 3;
  gmap()[14] = 9;
  hero_motion()[1].xgo = -20;
  // Four ticks bring rank 1 to 116, still short of the tile, so the harm of 3 must not have been
  // taken yet.
  tick(4);
  EXPECT_EQ(hero_trail_pos(1).x, 116);
  EXPECT_EQ(hero_still_ticks()[0], 4);
  EXPECT_EQ(hero_still_ticks()[1], 0);
  EXPECT_EQ(hp(1), 50);
  tick();
  EXPECT_EQ(hero_trail_pos(1).x, 120);
  EXPECT_EQ(cats()[0].x, 100);
  EXPECT_EQ(cats()[1].x, 100);  // no shift
  // Rank 1's own finished step hurts its hero; the leader did not step.
  EXPECT_EQ(hp(1), 47);
  EXPECT_EQ(hp(0), 50);
  EXPECT_EQ(queued_fibre_count(), 0);
  // The counter went up once in each of the five moving ticks. 5 is its last value for period 3,
  // so the first tick of the next step takes it to 0.
  EXPECT_EQ(hero_motion()[1].walk_counter, 5);
  EXPECT_EQ(hero_motion()[0].walk_counter, 0);
  hero_motion()[1].xgo = -20;
  tick();
  EXPECT_EQ(hero_motion()[1].walk_counter, 0);
  // Walk in place: every rank's counter runs.
  set_general_bitset(42, true);
  tick();
  EXPECT_EQ(hero_motion()[0].walk_counter, 1);
}

// Runs all 112 combinations of bitset 16, a blocked or free NPC, seven push types and four
// facings. The NPC's step after one tick shows whether a push was given and kept.
TEST_F(Party, PushTypesByFacingWithAndWithoutBitset16) {
  // Types: 1 any, 2 north/south, 3 east/west, 4 north, 5 east, 6 south, 7 west.
  const std::vector<std::vector<std::int32_t>> pushes = {{}, {0, 1, 2, 3}, {0, 2}, {1, 3}, {0}, {1}, {2}, {3}};
  // Indexed by facing: 0 north, 1 east, 2 south, 3 west, with the reversed signs that xgo and ygo
  // use. The lists in pushes hold these same facings, and entry 0 only fills the place of type 0.
  const XYPair step[] = {{0, 20}, {-20, 0}, {0, -20}, {20, 0}};
  for (bool bug : {false, true}) {
    for (bool blocked : {false, true}) {
      for (std::int32_t type = 1; type <= 7; ++type) {
        for (std::int32_t dir = 0; dir < 4; ++dir) {
          set_general_bitset(16, bug);
          g_npc_blocked = blocked;
          g_trace.clear();
          map.place_leader(5, 5, dir);
          // Tile (9, 9) is far from the leader, but the collision and nearness seams ignore
          // distance, so the NPC still obstructs.
          NPCInstance& n = npc(0, 0, 0, type, {9, 9});
          hero_motion()[0].xgo = step[dir].x;
          hero_motion()[0].ygo = step[dir].y;
          tick();
          const std::string row = "type " + std::to_string(type) + " dir " + std::to_string(dir) + " bug " +
                                  std::to_string(bug) + " blocked " + std::to_string(blocked);
          EXPECT_EQ(cats()[0].x, 100) << row;  // the obstruction stopped the leader
          EXPECT_EQ(cats()[0].y, 100) << row;
          const auto& ways = pushes[std::size_t(type)];
          const bool pushed = std::find(ways.begin(), ways.end(), dir) != ways.end();
          // With bitset 16 off, a push is tested and taken back if the NPC is blocked. With it on,
          // no test is made and the push stays. Type 5 facing east into a blocked NPC thus leaves
          // xgo at 0 with the bitset off and at -20 with it on.
          const bool kept = pushed && (bug || !blocked);
          EXPECT_EQ(n.xgo, kept ? step[dir].x : 0) << row;
          EXPECT_EQ(n.ygo, kept ? step[dir].y : 0) << row;
          EXPECT_EQ(g_trace.size(), std::size_t(pushed && !bug)) << row;
        }
      }
    }
  }
  // An NPC already moving is not pushed.
  set_general_bitset(16, false);
  map.place_leader(5, 5, 1);
  NPCInstance& n = npc(0, 0, 0, 1, {9, 9});
  n.ygo = 7;
  hero_motion()[0].xgo = -20;
  tick();
  EXPECT_EQ(n.xgo, 0);
  EXPECT_EQ(n.ygo, 7);
}

TEST_F(Party, ATouchNpcIsUsedByTheLeaderWhetherItObstructsOrNot) {
  // The flag has to be set after npc() has rebuilt the instance. The second half calls npc()
  // again, which clears it and makes the NPC an obstruction.
  npc(4, 0, kActivationTouch, 0, {6, 5}).not_obstruction = true;
  walk(-20, 0, 1);
  EXPECT_EQ(g_trace, std::vector<std::string>{"use npc 4 mode 1"});
  EXPECT_EQ(cats()[0].x, 104);  // walks on through it

  g_trace.clear();
  map.place_leader(5, 5, 1);
  npc(4, 0, kActivationTouch, 0, {6, 5});
  walk(-20, 0, 1);
  EXPECT_EQ(g_trace, std::vector<std::string>{"use npc 4 mode 1"});
  EXPECT_EQ(cats()[0].x, 100);

  // A follower bumping into it does not use it; neither does a leader
  // that ignores walls (it passes through NPCs).
  g_trace.clear();
  hero_motion()[1].xgo = -20;
  tick();
  EXPECT_TRUE(g_trace.empty());
  WorldSeams s = world_seams();
  s.walk_through_walls = [] { return true; };
  set_world_seams(s);
  walk(-20, 0, 1);
  EXPECT_TRUE(g_trace.empty());
  EXPECT_EQ(cats()[0].x, 104);
}

TEST_F(Party, AStepOnNpcIsUsedOncePerFinishedStep) {
  // Without collisions the leader can walk onto the NPCs' tile. It also keeps the touch NPC 8
  // silent: arriving on its tile does not use it, only the step-on NPC 7.
  g_collide = false;
  npc(7, 1, kActivationStepOn, 0, {6, 5});
  npc(8, 2, kActivationTouch, 0, {6, 5});
  // After four ticks the leader is at 116, mostly over the tile, yet nothing fires: the trigger
  // waits for the fifth tick, which ends the step. Standing there for three more ticks does not
  // repeat it.
  walk(-20, 0, 4);
  EXPECT_TRUE(g_trace.empty());
  tick();
  EXPECT_EQ(g_trace, std::vector<std::string>{"use npc 7 mode 1"});
  tick(3);
  EXPECT_EQ(g_trace.size(), 1u);
  // The start of play forces the triggers on the tile stood on.
  tick(1, -1);
  EXPECT_EQ(g_trace.size(), 2u);
  // "obstruction" suspended: none.
  gen()[44] = 1 << 2;
  tick(1, -1);
  EXPECT_EQ(g_trace.size(), 2u);
}

// One case of the harm table. Positive damage hurts and negative damage cures; hp_before is for
// slot 0 only, the others start at 50, and want holds the HP of slots 0 to 3 after the step.
struct HarmRow {
  const char* what;
  bool caterpillar, whole_party, cap;
  std::int32_t damage, hp_before;
  std::int32_t want[4];
};

TEST_F(Party, HarmTiles) {
  const HarmRow rows[] = {
      {"bitset 1 clear + 28: every active hero", false, true, false, 7, 50, {43, 43, 43, 43}},
      {"bitset 1 clear alone: the leader's", false, false, false, 7, 50, {43, 50, 50, 50}},
      {"bitset 1 set: the rank's own", true, true, false, 7, 50, {43, 50, 50, 50}},
      {"never below 0", false, false, false, 70, 50, {0, 50, 50, 50}},
      {"a cure above max HP", false, false, false, -50, 50, {100, 50, 50, 50}},
      {"46 caps a cure at max HP", false, false, true, -50, 50, {60, 50, 50, 50}},
      {"HP 5 - 2147483647", false, false, false, INT_MAX, 5, {0, 50, 50, 50}},
      {"negative HP - 2147483647 does not wrap", false, false, false, INT_MAX, -5, {0, 50, 50, 50}},
      {"a huge cure stops at the int32 limit", false, false, false, -1000, INT_MAX - 10, {INT_MAX, 50, 50, 50}},
      {"a huge cure capped", false, false, true, INT_MIN, INT_MAX - 10, {60, 50, 50, 50}},
  };
  // The extreme rows need arithmetic wider than 32 bits. HP -5 less 2147483647 is -2147483652,
  // which would wrap to 2147483644 and leave the hero with huge HP instead of 0.
  for (const HarmRow& r : rows) {
    map.place_leader(5, 5, 1);
    map.set_pass(6, 5, kPassHarmBit);
    set_general_bitset(1, r.caterpillar);
    set_general_bitset(28, r.whole_party);
    set_general_bitset(46, r.cap);
    gmap()[9] = r.damage;
    for (std::int32_t slot = 0; slot < 4; ++slot) party()[slot].stats.cur[kStatHP] = slot == 0 ? r.hp_before : 50;
    // Cleared for each row, so the check at the end proves that this step asked for the death
    // check. It is asked for even when the tile cured.
    play_state().check_party_death = false;
    walk(-20, 0, 4);
    EXPECT_EQ(hp(0), r.hp_before) << r.what;  // not before the step is done
    tick();
    for (std::int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(hp(slot), r.want[slot]) << r.what << " slot " << slot;
    EXPECT_TRUE(play_state().check_party_death) << r.what;
  }
  // A follower on a harm tile is hurt when its own rank finishes there.
  set_general_bitset(1, true);
  set_general_bitset(46, false);
  gmap()[9] = 2;
  party()[0].stats.cur[kStatHP] = 50;
  // The leader steps off the harm tile at (5, 5) onto a plain one. Rank 1 is on the leader's old
  // tile when the step ends, so it loses 2 HP and the leader none.
  map.place_leader(5, 5, 1);
  map.set_pass(6, 5, 0);
  map.set_pass(5, 5, kPassHarmBit);
  walk(-20, 0);
  EXPECT_EQ(hp(1), 48);
  EXPECT_EQ(hp(0), 50);
}

TEST_F(Party, AHarmTileAsksTheNextFrameForWord10sFlashOnlyWhenItIsSet) {
  map.set_pass(6, 5, kPassHarmBit);
  gmap()[9] = 1;
  // 0 has to come first: the loop does not clear a request itself, so one made for 4 could still
  // be standing when 0 is checked.
  for (std::int32_t flash : {0, 4}) {
    gmap()[10] = flash;
    map.place_leader(5, 5, 1);
    walk(-20, 0, 5);
    EXPECT_EQ(map_fill_requested(), flash != 0) << "word 10 = " << flash;
  }
}

TEST_F(Party, ZonesAreKeptForTheWalkingRanks) {
  // Zone 9 is set before zone 2, yet the list is expected in ascending order.
  SetZoneTile(zone_map(), 9, 6, 5);
  SetZoneTile(zone_map(), 2, 6, 5);
  SetZoneTile(zone_map(), 4, 5, 5);
  walk(-20, 0);
  EXPECT_EQ(hero_motion()[0].zones, (std::vector<std::int32_t>{2, 9}));
  EXPECT_TRUE(hero_motion()[1].zones.empty());  // bitset 1 clear: one walker
  set_general_bitset(1, true);
  // No step is needed: one tick at rest is enough for rank 1 to pick up the zone of its tile.
  tick();
  EXPECT_EQ(hero_motion()[1].zones, std::vector<std::int32_t>{4});
}

TEST_F(Party, RandomBattles) {
  map.set_foe(6, 5, 1);
  map.set_foe(7, 5, 1);
  formation_set(1, 20, 0, {-1, 3, 5});
  // Each finished step on a foe tile takes the set's frequency of 20 off the countdown. 30 becomes
  // 10 with no battle; the next step uses it up, so a formation is chosen, skipping the -1 entry,
  // and a new countdown from 40 to 159 is drawn.
  play_state().random_battle_countdown = 30;
  walk(-20, 0);
  EXPECT_EQ(play_state().random_battle_countdown, 10);
  EXPECT_EQ(play_state().random_battle, -1);
  walk(-20, 0);
  EXPECT_GE(play_state().random_battle_countdown, 40);
  EXPECT_LE(play_state().random_battle_countdown, 159);
  EXPECT_TRUE(play_state().random_battle == 3 || play_state().random_battle == 5) << play_state().random_battle;

  // A fade-in pending, the set's tag off, frequency 0: the countdown stays.
  play_state().random_battle = -1;
  // 5 is less than the frequency of 20, so a single counted step would start a battle and draw a
  // new countdown. Both values staying put shows that none of the following steps counted.
  play_state().random_battle_countdown = 5;
  map.place_leader(5, 5, 1);
  play_state().queued_fade_in.pending = true;
  walk(-20, 0);
  play_state().queued_fade_in.pending = false;
  map.place_leader(5, 5, 1);
  formation_set(1, 20, 7, {3});
  walk(-20, 0);
  map.place_leader(5, 5, 1);
  formation_set(1, 0, 0, {3});
  // Each round lands on the foe tile once; the walk back ends on (5, 5), which has no foe set.
  for (int i = 0; i < 3; ++i) {
    walk(-20, 0);
    walk(20, 0);
  }
  EXPECT_EQ(play_state().random_battle_countdown, 5);
  EXPECT_EQ(play_state().random_battle, -1);
  EXPECT_EQ(queued_fibre_count(), 0);
}

TEST_F(Party, AnInsteadOfBattleScriptGetsTheFormationAndTheSet) {
  map.set_foe(6, 9, 2);
  formation_set(2, 20, 0, {});  // no usable formation
  gmap()[13] = 0;
  gen()[218] = 12;
  // 20 - 20 = 0, so reaching exactly 0 is already enough. Word 13 of the map is 0, which falls
  // back on the game's script 12, and that script is queued even though the set offers no
  // formation (-1).
  play_state().random_battle_countdown = 20;
  map.place_leader(5, 9, 1);
  walk(-20, 0);
  EXPECT_GE(play_state().random_battle_countdown, 40);
  EXPECT_EQ(play_state().random_battle, -1);
  ASSERT_EQ(queued(), std::vector<std::string>{"12 instead-of-battle [triggered at 6,9] [id 12](formation=-1, formation set=2"});
  // A negative map word turns the default off: the battle is asked for.
  clear_trigger_queue();
  formation_set(2, 20, 0, {4});
  gmap()[13] = -1;
  play_state().random_battle_countdown = 20;
  // The leader ended on the foe tile, so it walks west to a tile without foes and comes back; only
  // the second step counts.
  walk(20, 0);
  walk(-20, 0);
  EXPECT_EQ(play_state().random_battle, 4);
  EXPECT_EQ(queued_fibre_count(), 0);
}

TEST_F(Party, TheEachStepScript) {
  gen()[216] = 11;
  // walk sets the step but not the facing, so the script gets direction 1, as the leader was
  // placed, although the step went south to tile y = 6.
  walk(0, -20);
  ASSERT_EQ(queued(), std::vector<std::string>{"11 eachstep [map 0] [id 11](tile x=5, tile y=6, direction=1"});
  clear_trigger_queue();
  gmap()[14] = -1;
  walk(0, -20);
  EXPECT_EQ(queued_fibre_count(), 0);
}

TEST_F(Party, ARiddenVehicleChangesHarmBattlesStepOnNpcsAndWallTests) {
  VehicleState& v = vehicle_state();
  v.active = true;
  v.npc = 7;
  g_collide = false;
  // Harm immunity (bit 9 of word 9).
  map.set_pass(6, 5, kPassHarmBit);
  gmap()[9] = 5;
  v.definition[9] = 1 << 9;
  walk(-20, 0);
  EXPECT_EQ(hp(0), 50);
  v.definition[9] = 0;
  map.place_leader(5, 5, 1);
  walk(-20, 0);
  EXPECT_EQ(hp(0), 45);

  // Word 11: -1 forbids battles, a set above 0 replaces the map's.
  map.set_pass(6, 5, 0);
  map.set_foe(6, 5, 1);
  // The frequency of 50 is above the countdown of 30, so one step is enough for a battle.
  // Formation 8 is only in set 2, which proves that the vehicle's set was used in place of the
  // map's set 1.
  formation_set(2, 50, 0, {8});
  play_state().random_battle_countdown = 30;
  v.definition[11] = -1;
  map.place_leader(5, 5, 1);
  walk(-20, 0);
  EXPECT_EQ(play_state().random_battle_countdown, 30);
  v.definition[11] = 2;
  map.place_leader(5, 5, 1);
  walk(-20, 0);
  EXPECT_EQ(play_state().random_battle, 8);

  // Step-on NPCs: never the ridden one, others only with bit 2.
  npc(7, 1, kActivationStepOn, 0, {6, 5});
  npc(9, 1, kActivationStepOn, 0, {6, 5});
  g_trace.clear();
  map.place_leader(5, 5, 1);
  walk(-20, 0);
  EXPECT_TRUE(g_trace.empty());
  // Both NPCs share definition 1 and the same tile, so only the instance number, 7 against 9,
  // keeps the ridden one out.
  v.definition[9] = 1 << 2;
  map.place_leader(5, 5, 1);
  walk(-20, 0);
  EXPECT_EQ(g_trace, std::vector<std::string>{"use npc 9 mode 1"});

  // While boarding, no wall test refuses a step.
  map.set_pass(5, 5, 2);
  map.place_leader(5, 5, 1);
  v.mounting = true;
  walk(-20, 0, 1);
  EXPECT_EQ(cats()[0].x, 104);
  // The same walk with boarding over stops at 100, which shows that the wall bits on tile (5, 5)
  // do block the way east and that mounting alone had let the leader through.
  v.mounting = false;
  map.place_leader(5, 5, 1);
  walk(-20, 0, 1);
  EXPECT_EQ(cats()[0].x, 100);
}

TEST_F(Party, TheFormationRotationIsKeptAcrossCalls) {
  // Usable formations at entries 3, 7 and 15.
  std::vector<std::int32_t> ids(20, -1);
  ids[3] = 30;
  ids[7] = 70;
  ids[15] = 150;
  formation_set(1, 10, 0, ids);
  const std::vector<std::int32_t> usable = {30, 70, 150};
  seed_random(4);
  // Repeats the draws the function is expected to make from the same seed, in the same order, to
  // learn how many turns each call takes. If those draws change there, this line has to follow.
  const std::int32_t turns = random_int_below(random_around(19, 27)) + 1;
  std::int32_t last = -1;
  for (int call = 0; call < 4; ++call) {
    seed_random(4);
    const std::int32_t f = choose_random_formation(1);
    const auto at = std::find(usable.begin(), usable.end(), f);
    ASSERT_NE(at, usable.end()) << f;
    // The first call only gives a starting point. Later ones must land turns places further among
    // the three usable entries: with 7 turns, 7 % 3 = 1, so 30 would be followed by 70. Empty
    // entries do not use up a turn.
    if (last >= 0) {
      const auto was = std::find(usable.begin(), usable.end(), last) - usable.begin();
      EXPECT_EQ(f, usable[std::size_t((was + turns) % 3)]) << "call " << call;
    }
    last = f;
  }
  formation_set(1, 10, 0, {});
  EXPECT_EQ(choose_random_formation(1), -1);
}

TEST_F(Party, ANewGameStartsOnTheStartTile) {
  gen()[102] = 4;
  gen()[103] = 8;
  gen()[96] = 250;
  // From here on leftovers of an earlier game are planted: a save slot, an item, a string colour,
  // speeds and a stray trail point. The placing has to clear each of them.
  play_state().last_save_slot = 3;
  inventory()[7] = InventorySlot{true, 5, 2, {}};
  plotstring(99).colour = 4;
  for (std::int32_t r = 0; r < 4; ++r) hero_motion()[r].speed = 9;
  cats()[30] = {1, 2, 3, 0};
  place_party_at_start();
  for (std::int32_t r = 0; r < 4; ++r) EXPECT_EQ(hero_motion()[r].speed, 4);
  // The start tile (4, 8) is pixel (80, 160). The whole trail is checked, not just the leader,
  // because the followers take their places from it; the point planted at entry 30 would show up
  // here.
  for (std::int32_t i = 0; i <= kLastTrailPoint; ++i) {
    EXPECT_EQ(cats()[i].x, 80);
    EXPECT_EQ(cats()[i].y, 160);
    EXPECT_EQ(cats()[i].dir, 2);
  }
  EXPECT_EQ(play_state().money, 250);
  EXPECT_EQ(play_state().last_save_slot, 0);
  EXPECT_FALSE(inventory()[7].used);
  EXPECT_EQ(inventory()[7].id, -1);
  EXPECT_EQ(plotstring(99).colour, -1);
}

}  // namespace
