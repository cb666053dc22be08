// Using an NPC: the order item, facing, flag, script, vehicle, box; the
// facing settings by mode; the uses refused; the NPC in front of the leader
// with the pull-back of one walking off that tile; visibility by tags and
// one-time flags with the walkabouts made and deleted to match; and bad
// data (a negative vehicle, a missing script, a box past the last, a
// definition past the pool, a missing picture or palette).
#include "game/npcs/npc_use.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "game/loop_hooks.h"
#include "game/npcs/npc_movement.h"
#include "game/npcs/npc_table.h"
#include "game/npcs/npc_test_util.h"
#include "game/party/trail.h"
#include "game/state/tags.h"
#include "game/vehicle_bits.h"
#include "game/world_seams.h"
#include "gamedata/session.h"
#include "gamedata/spritesets.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/sprites/spritetypes.h"
#include "kit/fixtures.h"
#include "storage/reload.h"

namespace {

using npctest::NpcScope;

// Each test sets definition fields, places an instance, uses it or refreshes it, and then reads
// the state left behind: facing, one-time flag, script queue, text box and walkabout. Closing the
// box is a separate step, because hiding the NPC and turning it back wait for that. g_calls gets
// one line per item given, so its text shows what had already happened at that moment and its size
// shows whether the use went through. An instance's id is its definition plus one, negated while
// the NPC is hidden and 0 for an empty slot, so tests of hiding look at the sign.
std::vector<std::string> g_calls;

// Reads from the same start, onetime().first(), that the visibility test hands to setbit, so a
// flag number means the same bit in both places.
bool onetime_set(std::int32_t n) { return readbit(onetime(), onetime().first(), n) != 0; }

// Stands in for the giving of an item and takes a snapshot at that moment. It reads instance 3,
// where talker() puts its NPC; tests that use another instance can rely only on the number of
// calls.
void record_getitem(std::int32_t item, std::int32_t n) {
  const NPCInstance& npc = npc_instances()[3];
  g_calls.push_back("get " + std::to_string(item) + " x" + std::to_string(n) + ": d " + std::to_string(npc.d) +
                    ", flag " + std::to_string(onetime_set(7)) + ", queued " + std::to_string(queued_fibre_count()) +
                    ", box " + std::to_string(textbox_state().showing));
}

// The scope member is built before the constructor body runs, so the item hook goes in after the
// fixture's own setup. The scope's destructor resets the menu hooks again.
struct Use : ::testing::Test {
  NpcScope scope;
  Use() {
    g_calls.clear();
    MenuScreenHooks screens;
    screens.getitem = record_getitem;
    set_menu_screen_hooks(screens);
  }
  // Definition 3 as a talker with everything: item 4, facing 0, one-time
  // flag 7, script 12 with argument 77, box 4; instance 3 on (3, 4).
  static NPCInstance& talker() {
    // The item field is one-based, with 0 for none: 5 here gives item 4, as the recorded call
    // shows.
    NpcScope::set(3, npcdItem, 5);
    NpcScope::set(3, npcdUsetag, 7);
    NpcScope::set(3, npcdScript, 12);
    NpcScope::set(3, npcdScriptArg, 77);
    NpcScope::set(3, npcdTextbox, 4);
    NPCInstance& npc = NpcScope::put(3, 3, {3, 4}, 0);
    // Makes the walkabout. With flag 7 already set this would hide the NPC instead, so a test that
    // calls talker() twice has to clear the flags in between.
    refresh_npc_visibility();
    return npc;
  }
  // Counts messages at exactly this level; a more severe one is not included, so callers check for
  // those separately.
  std::int32_t error_lines() const {
    std::int32_t n = 0;
    for (const testkit::Message& m : scope.sink.messages()) n += m.level == ErrorLevel::ErrorLine;
    return n;
  }
};

TEST_F(Use, ItemFacingFlagScriptThenBox) {
  NPCInstance& npc = talker();
  // The leader looks in direction 1, so an NPC turning to meet it must end at the opposite, (1 +
  // 2) mod 4 = 3.
  hero_trail_pos(0).dir = 1;
  ASSERT_NE(npc_walkabouts()[3], nullptr);
  EXPECT_TRUE(use_npc(kUseByKey, 3));
  // The item comes first: inside the call the NPC still faces 0, flag 7 is clear, no script is
  // queued and no box is open.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"get 4 x1: d 0, flag 0, queued 0, box 0"}));
  EXPECT_EQ(npc.d, 3);
  // The facing from before the turn is kept here, for turning back when the box closes.
  EXPECT_EQ(textbox_state().speaker_dir, 0);
  EXPECT_TRUE(onetime_set(7));
  EXPECT_EQ(NpcScope::queued(), (std::vector<std::string>{"12 NPC at NPC ID 3 at 60,80 (77 -4)"}));
  EXPECT_TRUE(textbox_state().showing);
  EXPECT_EQ(textbox_state().id, 4);
  EXPECT_EQ(textbox_state().speaker, 3);
  // The flag hides it only when the box closes.
  EXPECT_EQ(npc.id, 4);
  close_textbox();
  EXPECT_EQ(npc.id, -4);
  // Hiding the NPC also deletes its walkabout; a slice left behind would still be drawn for a
  // disabled instance.
  EXPECT_EQ(npc_walkabouts()[3], nullptr);
  EXPECT_EQ(npc.d, 3);  // facing 0 does not turn back
}

// With no box there is no closing to wait for, so the use itself must bring the visibility up to
// date.
TEST_F(Use, WithoutABoxTheFlagHidesAtOnce) {
  NPCInstance& npc = talker();
  NpcScope::set(3, npcdTextbox, 0);
  EXPECT_TRUE(use_npc(kUseByTouch, 3));
  EXPECT_FALSE(textbox_state().showing);
  EXPECT_EQ(npc.id, -4);
  EXPECT_EQ(npc_walkabouts()[3], nullptr);
}

TEST_F(Use, FacingByModeAndSetting) {
  struct Row {
    std::int32_t mode, facing, leader_dir, npc_d;
    std::int32_t d, speaker_dir, d_after_close;
  };
  // Setting 0 turns the NPC for good, 1 turns it until the box closes, and 2 leaves it alone. In
  // the fifth row an NPC facing 2 meets a leader facing 1: it turns to 3, 2 is remembered, and
  // closing restores 2. A use by script never turns it, whatever the setting, and -1 says there is
  // nothing to restore.
  const Row rows[] = {
      {kUseByKey, 0, 1, 0, 3, 0, 3},    {kUseByKey, 0, 2, 3, 0, 3, 0},    {kUseByTouch, 0, 3, 0, 1, 0, 1},
      {kUseByKey, 1, 1, 2, 3, 2, 2},    {kUseByKey, 2, 1, 0, 0, -1, 0},   {kUseByScript, 0, 1, 0, 0, -1, 0},
      {kUseByScript, 1, 1, 2, 2, -1, 2},
  };
  for (const Row& r : rows) {
    NpcScope::set(2, npcdFaceType, r.facing);
    NpcScope::set(2, npcdTextbox, 1);
    NPCInstance& npc = NpcScope::put(5, 2, {7, 7}, r.npc_d);
    hero_trail_pos(0).dir = r.leader_dir;
    // 9 is no direction, so a use that forgets to write the field cannot pass by leaving an old
    // value that happens to fit.
    textbox_state().speaker_dir = 9;
    EXPECT_TRUE(use_npc(r.mode, 5));
    EXPECT_EQ(npc.d, r.d) << "mode " << r.mode << " facing " << r.facing;
    EXPECT_EQ(textbox_state().speaker_dir, r.speaker_dir) << "mode " << r.mode << " facing " << r.facing;
    close_textbox();
    EXPECT_EQ(npc.d, r.d_after_close) << "mode " << r.mode << " facing " << r.facing;
  }
}

TEST_F(Use, RefusedUsesChangeNothing) {
  NPCInstance& npc = talker();
  // Called directly, -1 is just a bad index. Only the loop's hook takes it to mean the NPC in
  // front of the leader.
  EXPECT_FALSE(use_npc(kUseByKey, -1));
  EXPECT_FALSE(use_npc(kUseByScript, 300));
  npc.suspend_use = true;
  EXPECT_FALSE(use_npc(kUseByKey, 3));
  EXPECT_FALSE(use_npc(kUseByTouch, 3));
  npc.suspend_use = false;
  // An empty slot, a hidden NPC and an id one past the pool: ten definitions allow ids 1 to 10.
  for (std::int32_t id : {0, -4, 11}) {
    npc.id = id;
    EXPECT_FALSE(use_npc(kUseByScript, 3)) << id;
  }
  EXPECT_TRUE(g_calls.empty());
  EXPECT_FALSE(onetime_set(7));
  EXPECT_EQ(queued_fibre_count(), 0);
  EXPECT_FALSE(textbox_state().showing);

  // A script's use works with use suspended, and never turns the NPC.
  npc.id = 4;
  npc.suspend_use = true;
  hero_trail_pos(0).dir = 1;
  EXPECT_TRUE(use_npc(kUseByScript, 3));
  EXPECT_EQ(npc.d, 0);
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(Use, TheLoopsUseKeyTakesTheNpcInFront) {
  // Direction 1 is east, so the tile in front of (5, 5) is (6, 5), where instance 6 goes.
  scope.place_leader(5, 5, 1);
  NpcScope::set(2, npcdTextbox, 2);
  NpcScope::put(6, 2, {6, 5});
  EXPECT_TRUE(game_loop_hooks().use_npc(kUseByKey, -1));
  EXPECT_EQ(textbox_state().speaker, 6);
  close_textbox();
  // A step-on NPC cannot be used with the use key.
  NpcScope::set(2, npcdActivation, 2);
  EXPECT_FALSE(game_loop_hooks().use_npc(kUseByKey, -1));
  EXPECT_FALSE(textbox_state().showing);
  // Naming the instance skips the search in front of the leader, and the step-on rule with it.
  EXPECT_TRUE(game_loop_hooks().use_npc(kUseByScript, 6));
}

// xgo and ygo hold the distance left, positive towards west and north, so a step ends at x - xgo.
// At 110 with xgo -10 the NPC is heading for 120 and is found as it is. At 130 with -10 it left
// 120 for 140; adding one tile, -10 + 20 = 10, sends it back to 120. At 150 with -10 the step runs
// from 140 to 160 and never touches the tile. The two endless walks sit at the limits of the
// integer range, where such sums could overflow, and must come back unchanged.
TEST_F(Use, TheNpcInFrontOfTheLeader) {
  struct Row {
    const char* what;
    XYPair at;
    std::int32_t xgo, ygo;
    std::int32_t activation = 0;
    bool suspend_use = false, disabled = false, ridden = false;
    std::int32_t found;
    std::int32_t xgo_after, ygo_after;
  };
  // The leader on (5, 5) facing east: the tile in front is (120, 100).
  const Row rows[] = {
      {"standing there", {120, 100}, 0, 0, 0, false, false, false, 4, 0, 0},
      {"walking onto it", {110, 100}, -10, 0, 0, false, false, false, 4, -10, 0},
      {"walking off it east", {130, 100}, -10, 0, 0, false, false, false, 4, 10, 0},
      {"walking off it south", {120, 107}, 0, -13, 0, false, false, false, 4, 0, 7},
      {"walking off it north", {120, 96}, 0, 16, 0, false, false, false, 4, 0, -4},
      {"walking past it", {150, 100}, -10, 0, 0, false, false, false, -1, -10, 0},
      {"mid-step on both axes", {110, 107}, -10, -13, 0, false, false, false, -1, -10, -13},
      {"a step-on NPC", {120, 100}, 0, 0, 2, false, false, false, -1, 0, 0},
      {"a touch NPC", {120, 100}, 0, 0, 1, false, false, false, 4, 0, 0},
      {"use suspended", {120, 100}, 0, 0, 0, true, false, false, -1, 0, 0},
      {"disabled", {120, 100}, 0, 0, 0, false, true, false, -1, 0, 0},
      {"the ridden vehicle's NPC", {120, 100}, 0, 0, 0, false, false, true, -1, 0, 0},
      {"beside the tile", {120, 120}, 0, 0, 0, false, false, false, -1, 0, 0},
      {"a script's endless walk", {130, 100}, INT32_MIN, 0, 0, false, false, false, -1, INT32_MIN, 0},
      {"a script's endless walk back", {130, 100}, INT32_MAX, 0, 0, false, false, false, -1, INT32_MAX, 0},
  };
  for (const Row& r : rows) {
    scope.place_leader(5, 5, 1);
    NpcScope::set(1, npcdActivation, r.activation);
    NPCInstance& npc = NpcScope::put(4, 1, {0, 0});
    // Positions here are pixels, not tiles, so that rows can catch an NPC in the middle of a step.
    npc.x = r.at.x, npc.y = r.at.y, npc.xgo = r.xgo, npc.ygo = r.ygo;
    npc.suspend_use = r.suspend_use;
    if (r.disabled) npc.id = -2;
    vehicle_state().active = r.ridden;
    // The vehicle's instance is 4 in every row; only the active flag decides whether it counts as
    // ridden.
    vehicle_state().npc = 4;
    EXPECT_EQ(npc_in_front_of_leader(), r.found) << r.what;
    EXPECT_EQ(npc.xgo, r.xgo_after) << r.what;
    EXPECT_EQ(npc.ygo, r.ygo_after) << r.what;
  }
  vehicle_state() = VehicleState{};

  // The first in index order wins; on a wrapping map the tile is across the
  // seam.
  NpcScope::set(1, npcdActivation, 0);
  // Placed in descending order, so the answer 4 comes from the index and not from which was placed
  // last or found first on the tile.
  NpcScope::put(9, 1, {6, 5});
  NpcScope::put(4, 1, {6, 5});
  EXPECT_EQ(npc_in_front_of_leader(), 4);
  // Facing west from column 0 of a map 20 tiles wide, the next tile is column 19. With wrapping
  // off there is no tile there, and the same NPC is not found.
  scope.set_map(20, 15, true);
  scope.place_leader(0, 5, 3);
  NpcScope::put(4, 1, {19, 5});
  EXPECT_EQ(npc_in_front_of_leader(), 4);
  scope.set_map(20, 15, false);
  EXPECT_EQ(npc_in_front_of_leader(), -1);
}

TEST_F(Use, ThePullBackBringsItOntoTheTileAndUsesIt) {
  scope.place_leader(5, 5, 1);
  NpcScope::set(1, npcdItem, 3);
  NPCInstance& npc = NpcScope::put(4, 1, {6, 5});
  // Six pixels into a step from 120 to 140. The pull-back turns the remaining -14 into -14 + 20 =
  // 6, and 126 - 6 is 120 again.
  npc.x = 126;
  npc.xgo = -14;
  EXPECT_TRUE(game_loop_hooks().use_npc(kUseByKey, -1));
  EXPECT_EQ(npc.xgo, 6);
  EXPECT_EQ(npc.x - npc.xgo, 120);
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(Use, VisibilityByTagsAndTheOneTimeFlag) {
  struct Row {
    const char* what;
    std::int32_t tag1, tag2, usetag;
    std::vector<std::int32_t> tags_on;
    std::vector<std::int32_t> onetime_on;
    bool visible;
  };
  // A positive condition wants the tag on, a negative one wants it off, and 0 sets no condition;
  // both must hold. The last row sets flag 8 to show that a neighbouring flag does not hide the
  // NPC.
  const Row rows[] = {
      {"no conditions", 0, 0, 0, {}, {}, true},
      {"tag 5 off", 5, 0, 0, {}, {}, false},
      {"tag 5 on", 5, 0, 0, {5}, {}, true},
      {"second condition: tag 6 off wanted", 0, -6, 0, {6}, {}, false},
      {"both hold", 5, -6, 0, {5}, {}, true},
      {"one of two fails", 5, 6, 0, {5}, {}, false},
      {"1 never holds", 1, 0, 0, {}, {}, false},
      {"-1 always does", -1, -1, 0, {}, {}, true},
      {"one-time flag 7 used", 0, 0, 7, {}, {7}, false},
      {"one-time flag 7 unused", 0, 0, 7, {}, {8}, true},
  };
  // An empty slot must stay empty through every refresh below, neither enabled nor given a
  // walkabout.
  NpcScope::put(0, 0, {1, 1}).id = 0;
  for (const Row& r : rows) {
    // Tags and flags outlive a row, so both arrays are wiped a word at a time before the row sets
    // its own.
    for (std::int32_t& w : tags().items()) w = 0;
    for (std::int32_t& w : onetime().items()) w = 0;
    for (std::int32_t t : r.tags_on) set_tag_or_onetime(t, 1);
    for (std::int32_t t : r.onetime_on) setbit(onetime(), onetime().first(), t, 1);
    NpcScope::set(2, npcdTag1, r.tag1);
    NpcScope::set(2, npcdTag2, r.tag2);
    NpcScope::set(2, npcdUsetag, r.usetag);
    // Starting both shown and hidden proves that the refresh works from the conditions alone.
    // put() rewrites only the instance, so a walkabout from the round before may still be there,
    // and must be deleted or kept to match.
    for (std::int32_t id : {3, -3}) {
      NPCInstance& npc = NpcScope::put(5, 2, {4, 6});
      npc.id = id;
      // Zones remembered for an NPC are dropped when it is hidden and kept while it is visible.
      npc_runtime()[5].zones = {2};
      world_seams().refresh_npc_visibility();
      EXPECT_EQ(npc.id, r.visible ? 3 : -3) << r.what << " from " << id;
      EXPECT_EQ(npc_walkabouts()[5] != nullptr, r.visible) << r.what << " from " << id;
      EXPECT_EQ(npc_runtime()[5].zones.empty(), !r.visible) << r.what << " from " << id;
      EXPECT_EQ(npc.x, 80) << r.what;
      EXPECT_EQ(npc.d, 2) << r.what;
    }
  }
  EXPECT_EQ(npc_instances()[0].id, 0);
  EXPECT_EQ(npc_walkabouts()[0], nullptr);
}

// A second refresh must not rebuild the slice: the pointer stays the same and the layer still has
// one child.
TEST_F(Use, AnEnabledNpcKeepsItsWalkabout) {
  NpcScope::put(5, 2, {4, 6});
  refresh_npc_visibility();
  Slice* walkabout = npc_walkabouts()[5];
  ASSERT_NE(walkabout, nullptr);
  refresh_npc_visibility();
  EXPECT_EQ(npc_walkabouts()[5], walkabout);
  EXPECT_EQ(game_slices().NPCLayer->NumChildren, 1);
}

TEST_F(Use, ADefinitionPastThePoolDisablesQuietly) {
  npc_pools()[1] = NPCDefinitionPool(2);
  NpcScope::put(5, 2, {4, 6});
  refresh_npc_visibility();
  ASSERT_NE(npc_walkabouts()[5], nullptr);
  // Valid when its walkabout was made, then pushed past the ten definitions of pool 0, so the
  // refresh has something to clean up.
  npc_instances()[5].id = 11;
  npc_instances()[6] = npc_instances()[5];
  // The pool decides the limit: definition 2 exists in pool 0, but pool 1 holds only definitions 0
  // and 1. Already hidden, this one must keep its negative id.
  npc_instances()[6].pool = 1;
  npc_instances()[6].id = -3;
  scope.sink.clear();
  refresh_npc_visibility();
  EXPECT_EQ(npc_instances()[5].id, -11);
  EXPECT_EQ(npc_instances()[6].id, -3);
  EXPECT_EQ(npc_walkabouts()[5], nullptr);
  EXPECT_EQ(npc_walkabouts()[6], nullptr);
  EXPECT_TRUE(scope.sink.empty()) << scope.sink.texts().front();
  EXPECT_FALSE(use_npc(kUseByScript, 5));
}

TEST_F(Use, ANegativeVehicleBoardsNothingWithOneErrorLine) {
  for (std::int32_t field : {-1, -32768}) {
    NPCInstance& npc = talker();
    NpcScope::set(3, npcdVehicle, field);
    scope.sink.clear();
    g_calls.clear();
    EXPECT_TRUE(use_npc(kUseByKey, 3));
    EXPECT_EQ(error_lines(), 1) << field;
    // The field is one-based, so the message names one less than what is stored: -1 is reported as
    // vehicle -2, and -32768 as -32769.
    EXPECT_TRUE(scope.sink.has(ErrorLevel::ErrorLine, "use NPC: NPC ID 3 names vehicle " +
                                                          std::to_string(field - 1) + ", which cannot exist"))
        << field;
    for (const testkit::Message& m : scope.sink.messages()) EXPECT_LT(m.level, ErrorLevel::BugLine) << m.text;
    EXPECT_FALSE(vehicle_state().active);
    EXPECT_EQ(vehicle_state().id, -1);
    // Everything else of the use still happens.
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(textbox_state().showing);
    close_textbox();
    npc.id = 4;
    // Flag 7 was set by this use; left on, it would make talker() hide the NPC on the next pass
    // and the use would be refused.
    for (std::int32_t& w : onetime().items()) w = 0;
    clear_trigger_queue();
  }
}

TEST_F(Use, AVehicleNpcUsedWhileRidingGetsOffFirst) {
  NpcScope::put(9, 0, {8, 8});
  NPCInstance& npc = talker();
  NpcScope::set(3, npcdVehicle, 1);
  EXPECT_TRUE(use_npc(kUseByKey, 3));
  EXPECT_EQ(NpcScope::queued().size(), 1u);  // not riding: nothing to get off
  close_textbox();
  clear_trigger_queue();

  // Closing the box hid the NPC through its one-time flag, so both are undone; a hidden NPC would
  // refuse the second use.
  npc.id = 4;
  for (std::int32_t& w : onetime().items()) w = 0;
  // Riding instance 9's boat, raised and still gliding; getting off it runs
  // script 8.
  vehicle_state() = VehicleState{};
  vehicle_state().active = true;
  vehicle_state().npc = 9;
  // A negative value in this word names a script by its number, so -8 queues script 8.
  vehicle_state().definition[kVehicleOnDismountWord] = -8;
  NPCInstance& boat = npc_instances()[9];
  // Getting off has to clear all of this from the boat: height, remaining movement and the shadow
  // slice. Otherwise the boat left behind would still float or glide.
  boat.z = 10;
  boat.xgo = 5;
  boat.ygo = -5;
  ASSERT_NE(npc_walkabouts()[9], nullptr);
  create_walkabout_shadow(npc_walkabouts()[9]);
  ASSERT_NE(LookupSlice(lookup::walkabout_shadow, npc_walkabouts()[9]), nullptr);
  EXPECT_TRUE(use_npc(kUseByKey, 3));
  // After the NPC's script was queued and before the box: the vehicle's
  // place.
  EXPECT_EQ(NpcScope::queued(),
            (std::vector<std::string>{"12 NPC at NPC ID 3 at 60,80 (77 -4)", "8 vehicle dismount at  ()"}));
  EXPECT_EQ(boat.z, 0);
  EXPECT_EQ(boat.xgo, 0);
  EXPECT_EQ(boat.ygo, 0);
  EXPECT_EQ(LookupSlice(lookup::walkabout_shadow, npc_walkabouts()[9]), nullptr);
  EXPECT_NE(vehicle_state().npc, 9);
  EXPECT_TRUE(textbox_state().showing);
  EXPECT_EQ(textbox_state().id, 4);
}

TEST_F(Use, AVehicleThatCannotBeBoardedFromHereStillLetsTheUseHappen) {
  // Vehicle 0 boards only from a tile of type 1 (pass bit 16); the leader's
  // tile has no such bit.
  testkit::Bytes veh;
  for (std::int32_t w = 0; w < 40; ++w) testkit::put_le16(veh, w == 19 ? 1 : 0);
  ASSERT_TRUE(testkit::write_file(game_lump("veh"), veh));
  NPCInstance& npc = talker();
  // One-based as well: 1 means vehicle 0, the single record just written.
  NpcScope::set(3, npcdVehicle, 1);
  EXPECT_TRUE(use_npc(kUseByKey, 3));
  EXPECT_FALSE(vehicle_state().active);
  EXPECT_EQ(g_calls.size(), 1u);
  // Only the NPC's own script is queued; the refused boarding adds none.
  EXPECT_EQ(queued_fibre_count(), 1);
  EXPECT_TRUE(textbox_state().showing);
  close_textbox();
  EXPECT_EQ(npc.id, -4);
}

TEST_F(Use, AMissingScriptStillGivesTheItemAndTheBox) {
  NPCInstance& npc = talker();
  NpcScope::set(3, npcdScript, 99);
  EXPECT_TRUE(use_npc(kUseByKey, 3));
  // Using the NPC only queues the script by number. That it does not exist comes out when the
  // queue runs, after the item was given and the box opened.
  run_queued_scripts();
  bool missing = false, failed = false;
  for (const testkit::Message& m : scope.sink.messages()) {
    missing |= m.text.find("script 99") != std::string::npos &&
               m.text.find("does not exist. (Maybe it was renamed, and the script trigger needs to be updated?)") !=
                   std::string::npos;
    failed |= m.text.find("Failed to load NPC script 99") != std::string::npos;
  }
  EXPECT_TRUE(missing && failed) << ::testing::PrintToString(scope.sink.texts());
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_TRUE(textbox_state().showing);
  // Still visible, since the open box holds back the effect of flag 7.
  EXPECT_EQ(npc.id, 4);
}

TEST_F(Use, ABoxPastTheLastAndAMissingPicture) {
  NpcScope::set(2, npcdTextbox, 50);
  NpcScope::set(2, npcdPicture, 99);
  NpcScope::put(5, 2, {4, 6});
  refresh_npc_visibility();
  ASSERT_NE(npc_walkabouts()[5], nullptr);
  EXPECT_TRUE(use_npc(kUseByKey, 5));
  EXPECT_TRUE(textbox_state().showing);
  EXPECT_EQ(textbox_state().speaker, 5);
  // The whole list is compared, so the picture must add no line of its own in this setup. The next
  // test installs the sprite hooks and checks what the loaders log.
  EXPECT_EQ(scope.sink.texts(), (std::vector<std::string>{"LoadTextBox: invalid record: 50"}));
}

// The game's walkabout file lacks the picture, or its palette file the
// palette: the loaders log it, and the NPC is still made, moves and is used.
TEST_F(Use, AMissingPictureOrPaletteStillMovesAndIsUsed) {
  struct Row {
    std::int32_t picture, palette;
    testkit::Message line;
  };
  const Row rows[] = {
      {99, -1, {ErrorLevel::LogOnly, "rgfx spriteset 4/99 missing"}},
      {0, 999, {ErrorLevel::DebugLine, "failed to load palette 999"}},
  };
  install_sprite_cache_hooks();
  install_gamedata_hooks();
  init_sprite_type_table();
  ASSERT_NE(sprite_sizes(4), nullptr);
  // A game with a hundred walkabout sets, of which the file holds none.
  gen()[sprite_sizes(4)->limit_word] = 100;
  RELOAD::DocPtr doc(create_rgfx_document());
  ASSERT_TRUE(RELOAD::SerializeBin(graphics_file("walkabouts.rgfx"), doc.get()));
  for (const Row& r : rows) {
    NpcScope::set(2, npcdPicture, r.picture);
    NpcScope::set(2, npcdPalette, r.palette);
    NpcScope::set(2, npcdTextbox, 1);
    // A refresh keeps an existing walkabout, so without this the second row would reuse the first
    // row's slice and load nothing.
    free_npc_instance(5);
    NPCInstance& npc = NpcScope::put(5, 2, {4, 6});
    scope.sink.clear();
    refresh_npc_visibility();
    ASSERT_NE(npc_walkabouts()[5], nullptr) << r.line.text;
    EXPECT_TRUE(scope.sink.has(r.line.level, r.line.text)) << r.line.text;
    for (const testkit::Message& m : scope.sink.messages()) EXPECT_LT(m.level, ErrorLevel::BugLine) << m.text;
    npc.xgo = 20;
    update_npcs();
    // One update moves the NPC by its speed, 4 pixels, and a positive xgo goes west: 80 becomes
    // 76.
    EXPECT_EQ(npc.x, 80 - 4) << r.line.text;
    npc.xgo = 0;
    npc.x = 80;
    EXPECT_TRUE(use_npc(kUseByKey, 5)) << r.line.text;
    EXPECT_TRUE(textbox_state().showing) << r.line.text;
    close_textbox();
  }
  reset_sprite_cache();
}

}  // namespace
