// The NPCs' commands run by assembled scripts on a 20 x 15 map: creating
// instances, finding them by id, reference and spot, moving and turning
// them, their flags, paths and definitions, and the lookups' refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/world_commands_fixture.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/npcs/npc_test_util.h"
#include "game/party/move_test_util.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "gamedata/session.h"
#include "gamedata/zonemaps.h"
#include "script/fibres.h"
#include "script/run_hooks.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

using commandstest::WorldCommands;

// Each test starts from a 20 x 15 map with a walkabout layer, two definition pools and no NPCs.
// Scripts name instance i by the reference -1 - i, so slot 0 is -1 and slot 299 is -300; where a
// command also takes a definition id, that is the non-negative value.
struct NpcCommands : WorldCommands {
  NpcCommands() {
    install_world_hooks();
    dim_gmap(800);
    movetest::MapScope::set_map(20, 15);
    npctest::make_walkabout_layer();
    gen()[30] = 5;
    // Pool 0 holds ids 0-4 and pool 1 ids 0-2. The rows lean on these sizes: 5, 7 and 9 lie
    // outside pool 0, while 4 is a valid id that merely has no instance on the map.
    npc_pools()[0] = NPCDefinitionPool(5);
    npc_pools()[1] = NPCDefinitionPool(3);
    // An id of 0 marks an empty slot, so a default instance in every slot means a map without
    // NPCs.
    npc_instances().assign(kMapNPCInstances, NPCInstance{});
    // The rows call commands by number, so this text also serves as their key: cmd(598, ...) is
    // nextnpcreference and cmd(630, ...) is cancelnpcpath.
    prelude = "command 548 npcz\ncommand 560 npcmissing\ncommand 598 nextnpcreference\ncommand 628 pathnpctospot\n"
              "command 629 pathnpctonpc\ncommand 630 cancelnpcpath\ncommand 706 npcpathtargetnpc\n"
              "command 665 mountnpcvehicle\ncommand 709 npcpool\n";
  }
  ~NpcCommands() override {
    // The slices and map data are shared state that outlives the fixture, so a test that left them
    // behind would change the next one.
    delete_walkabout_slices();
    reset_slices_state();
    reset_map_data();
  }
};

// Instance i of definition d (id -1 - d when disabled) on tile (x, y).
NPCInstance& put(std::int32_t i, std::int32_t d, std::int32_t x, std::int32_t y, bool enabled = true) {
  NPCInstance& npc = npc_instances()[std::size_t(i)];
  npc = NPCInstance{};
  // The id is stored one up so that 0 can mean empty: definition 1 becomes 2 when enabled and -2
  // when disabled, and definition 0 becomes 1 or -1.
  npc.id = enabled ? d + 1 : -1 - d;
  // Positions are in pixels, 20 to a tile. Rows that need an NPC between tiles add to x afterwards
  // through the returned reference.
  npc.x = x * 20;
  npc.y = y * 20;
  return npc;
}

void fill_table(std::int32_t disabled_slot) {
  // The 300 slots cover the 20 x 15 map with one NPC on each tile. Slot 42, for example, lands on
  // tile (2, 2), pixel 40,40. A disabled_slot of -1 matches no index and leaves them all enabled.
  for (std::int32_t i = 0; i < kMapNPCInstances; ++i) put(i, 1, i % 20, i / 20, i != disabled_slot);
}

const NPCInstance& npc(std::int32_t i) { return npc_instances()[std::size_t(i)]; }
const NpcRuntime& runtime(std::int32_t i) { return npc_runtime()[std::size_t(i)]; }
// The picture and palette instance i's walkabout shows.
std::vector<std::int32_t> shown(std::int32_t i) {
  // The slice data is read without a null check, so a row must have given instance i its
  // walkabout, as create_npc_walkabout does, before asking what it shows.
  const SpriteSliceData* d = GetSpriteSliceData(LookupSlice(lookup::walkabout_sprite, npc_walkabouts()[std::size_t(i)]));
  return {d->record, d->pal};
}

using NpcRow = commandstest::ScriptRow<NpcCommands>;
using commandstest::none;

class NpcTable : public commandstest::ScriptTable<NpcCommands> {};

TEST_P(NpcTable, ValuesMessagesAndState) { run_row(GetParam()); }

// A row gives its name, a setup, the commands, one expected result for each command, whether the
// script runs to its end, the expected error level and text, and a last check of the state. Inside
// a command, global(n) is the result of the row's command n counted from 0, so a created NPC's
// reference can be passed on. Level 0 with an empty text expects no error.
const NpcRow kNpcRows[] = {
    {"createnpc_in_the_last_free_slot", [](NpcCommands&) { SetZoneTile(zone_map(), 3, 3, 4); },
     {"cmd(125, 0, 3, 4, -3)", "cmd(140, global(0))", "cmd(141, global(0))", "cmd(101, global(0))",
      "cmd(122, global(0))"},
     {-300, 60, 80, 3, 0}, true, 0, "",
     [](NpcCommands&) {
       // The search for a free slot starts at the end of an empty table, hence slot 299 and the
       // reference -300. Creation also has to build the walkabout slice.
       EXPECT_NE(npc_walkabouts()[299], nullptr);
       EXPECT_EQ(npc(299).pool, 0);
       // The setup put zone 3 on tile (3, 4), where the NPC appears. Its zone list must be filled
       // on creation, without waiting for a first step.
       EXPECT_EQ(runtime(299).zones, std::vector<std::int32_t>{3});
     }},
    {"createnpc_faces_abs_dir_mod_4", none,
     {"cmd(125, 0, 3, 4, -2147483648)", "cmd(101, global(0))", "cmd(125, 0, 3, 4, -2147483647)",
      "cmd(101, global(2))"},
     {-300, 0, -299, 3}, true, 0, "", none},
    {"createnpc_with_300_enabled", [](NpcCommands&) { fill_table(-1); }, {"cmd(125, 0, 3, 4, 0)"}, {0}, true, 5,
     "create NPC: trying to create NPC id 0 at 60,80; failed: too many NPCs exist",
     [](NpcCommands&) {
       // With no empty and no disabled slot left, creation returns 0 and must not touch anyone:
       // each NPC is still definition 1, stored as 2.
       for (std::int32_t i = 0; i < kMapNPCInstances; ++i) ASSERT_EQ(npc(i).id, 2) << i;
     }},
    {"createnpc_overwrites_a_tag_disabled_npc", [](NpcCommands&) { fill_table(42); }, {"cmd(125, 0, 3, 4, 0, 1)"},
     {-43}, true, 2,
     "create NPC: trying to create NPC id 0 at 60,80; warning: had to overwrite tag-disabled NPC id 1 at 40,40: too "
     "many NPCs exist",
     [](NpcCommands&) {
       // Slot 42 was the only disabled one, so it is reused and -43 comes back. The stored 1 is
       // the new definition 0, pool 1 comes from the sixth argument, and 60 is tile 3 in pixels.
       // This is reported as a level 2 warning, not a failure.
       EXPECT_EQ(npc(42).id, 1);
       EXPECT_EQ(npc(42).pool, 1);
       EXPECT_EQ(npc(42).x, 60);
     }},
    {"changenpcid_to_an_id_the_pool_lacks", [](NpcCommands&) { put(0, 2, 1, 1); }, {"cmd(124, -1, 9)"}, {0}, true, 5,
     "change NPC ID: NPC ID 9 (from pool 0) doesn't exist",
     [](NpcCommands&) {
       // The refusal comes before any change: the instance keeps definition 2, stored as 3, and no
       // refresh is asked for.
       EXPECT_EQ(npc(0).id, 3);
       EXPECT_EQ(commandstest::g_refreshes, 0);
     }},
    {"npcpool_of_an_id", [](NpcCommands&) { put(0, 3, 1, 1); }, {"cmd(709, 3)"}, {0}, true, 5,
     "npcpool: invalid npc reference 3 (Can't be an ID)", none},
    {"npcpool_of_a_reference", [](NpcCommands&) { put(5, 1, 1, 1).pool = 1; }, {"cmd(709, -6)", "cmd(709, -7)"}, {1,
     0}, true, 4,
     "npcpool: invalid NPC reference -7 (maybe the NPC was deleted?)", none},
    {"nextnpcreference_of_the_lowest_int", [](NpcCommands&) { put(0, 1, 1, 1); }, {"cmd(598, -2147483648)"}, {0}, true,
     0, "",
     none},
    {"nextnpcreference_visits_the_enabled", [](NpcCommands&) {
       // Starting at 0 gives slot 2 (-3), then slot 6 (-7), passing over the disabled slot 4, then
       // 0 for the end. Asking after -300, the last slot, also gives 0.
       put(2, 1, 1, 1);
       put(4, 1, 1, 1, false);
       put(6, 0, 1, 1);
     }, {"cmd(598, 0)", "cmd(598, global(0))", "cmd(598, global(1))", "cmd(598, -300)"}, {-3, -7, 0, 0}, true, 0, "",
     none},
    {"nextnpcreference_of_a_positive_value", none, {"cmd(598, 1)"}, {0}, true, 5,
     "nextnpcreference: invalid npc reference 1", none},
    {"npcreference_copies_disabled_and_pools", [](NpcCommands&) {
       // The arguments are id, copy number, whether disabled NPCs count, and pool. Copy 0 of id 1
       // is slot 6 (-7), but slot 4 (-5) once disabled ones count, which pushes slot 6 to copy 1.
       // Slot 8 is found only when pool 1 is asked for.
       put(4, 1, 1, 1, false);
       put(6, 1, 1, 1);
       put(8, 1, 1, 1).pool = 1;
     }, {"cmd(120, 1)", "cmd(120, 1, 0, 1)", "cmd(120, 1, 1, 1)", "cmd(120, 1, 1)", "cmd(120, 1, 0, 0, 1)",
      "cmd(120, 5)", "cmd(120, 1, 0, 0, 2)"},
     {-7, -5, -7, 0, -9, 0, 0}, true, 4, "invalid pool id 2", none},
    {"npccopycount_counts_the_enabled", [](NpcCommands&) {
       // Slots 1 and 3 make the count of 2. The disabled slot 2 and the pool 1 NPC in slot 4 stay
       // out of it, and that last one is the 1 found in pool 1.
       put(1, 1, 1, 1);
       put(2, 1, 1, 1, false);
       put(3, 1, 1, 1);
       put(4, 1, 1, 1).pool = 1;
     }, {"cmd(123, 1)", "cmd(123, 1, 1)", "cmd(123, 3, 1)", "cmd(123, -1)"}, {2, 1, 0, 0}, true, 0, "", none},
    {"npcatspot_skips_the_disabled", [](NpcCommands&) {
       put(3, 1, 3, 4);
       put(5, 2, 3, 4, false);
       // At x = 60 + 19 = 79 this NPC still belongs to tile 3, so the spot holds two. Copy -1 asks
       // for that count, copies 0 and 1 give slots 3 and 7, and copy 2 gives 0.
       put(7, 2, 3, 4).x += 19;
       put(9, 2, 4, 4);
     }, {"cmd(121, 3, 4, -1)", "cmd(121, 3, 4, 0)", "cmd(121, 3, 4, 1)", "cmd(121, 3, 4, 2)", "cmd(121, 9, 9, -1)"},
     {2, -4, -8, 0, 0}, true, 0, "", none},
    {"npcatpixel_boxes_without_the_offset", [](NpcCommands&) {
       // This map setting must not shift the box tested: the NPC at 60,80 covers x 60-79 and y
       // 80-99. So 79,99 hits while 80,99 and 60,79 miss.
       gmap()[11] = -5;
       put(3, 1, 3, 4);
       put(5, 2, 3, 4, false);
     }, {"cmd(165, 79, 99, -1)", "cmd(165, 80, 99, -1)", "cmd(165, 60, 80, 0)", "cmd(165, 60, 80, 1)",
      "cmd(165, 60, 79, -1)"},
     {1, 0, -4, 0, 0}, true, 0, "", none},
    {"walknpc_in_each_direction", [](NpcCommands&) {
       put(0, 1, 5, 5);
       put(1, 1, 5, 5);
     }, {"cmd(52, -1, 1, 2)", "cmd(52, -2, 0, 3)", "cmd(52, -2, 3, -1)", "cmd(52, -1, 4, 9)"}, {0, 0, 0, 0}, true, 0,
     "",
     [](NpcCommands&) {
       // xgo and ygo are distances left to go, with right and down negative: two tiles right is
       // -40.
       EXPECT_EQ(npc(0).xgo, -40);
       EXPECT_EQ(npc(0).ygo, 0);
       EXPECT_EQ(npc(0).d, 1);
       // One call sets one axis and leaves the other, so both walks remain: three tiles up is 60,
       // and minus one tile left is -20. The facing is the direction asked for, 3, though the
       // distance is negative. Direction 4 is ignored, which is why the first NPC still faces 1.
       EXPECT_EQ(npc(1).ygo, 60);
       EXPECT_EQ(npc(1).xgo, -20);
       EXPECT_EQ(npc(1).d, 3);
     }},
    {"walknpc_far_saturates", [](NpcCommands&) {
       put(0, 1, 5, 5);
       put(1, 1, 5, 5);
     }, {"cmd(52, -1, 0, 2147483647)", "cmd(52, -2, 1, -2147483648)"}, {0, 0}, true, 0, "",
     [](NpcCommands&) {
       // Tiles times 20 would overflow here, so the distance is held at the int32 limit instead of
       // wrapping round to the other sign.
       EXPECT_EQ(npc(0).ygo, 2147483647);
       EXPECT_EQ(npc(1).xgo, 2147483647);
     }},
    {"setnpcdirection_takes_abs_mod_4", [](NpcCommands&) {
       // Directions are reduced as abs(value) mod 4: -3 gives 3, 6 gives 2, and -2147483648 gives
       // 0 although its absolute value does not fit an int32. The empty slot behind -50 reads as
       // 0.
       put(0, 1, 5, 5);
       put(1, 1, 5, 5);
     }, {"cmd(54, -1, -3)", "cmd(101, -1)", "cmd(54, -2, -2147483648)", "cmd(101, -2)", "cmd(54, -1, 6)",
      "cmd(101, -1)", "cmd(101, -50)"},
     {0, 3, 0, 0, 0, 2, 0}, true, 0, "", none},
    {"positions_clamped_to_the_map", [](NpcCommands&) {
       // The limits are the last tile's corner, 380,280. Pixel -5,1000 becomes 0,280 and tile (30,
       // -2) becomes (19, 0). Reading a tile back divides by 20 and drops the rest, so pixel 47,61
       // is tile (2, 3).
       put(0, 1, 5, 5);
       put(1, 1, 5, 5);
     }, {"cmd(136, -1, -5, 1000)", "cmd(140, -1)", "cmd(141, -1)", "cmd(88, -2, 30, -2)", "cmd(45, -2)", "cmd(46, -2)",
      "cmd(136, -2, 47, 61)", "cmd(45, -2)", "cmd(46, -2)"},
     {0, 0, 280, 0, 19, 0, 0, 2, 3}, true, 0, "", none},
    {"positions_wrapped_on_a_wrapping_map", [](NpcCommands&) {
       // This setting makes the map wrap, so positions are taken modulo 400 x 300 pixels: tile
       // (21, -1) becomes pixel 20,280, and pixel -1,300 becomes 399,0.
       gmap()[5] = 1;
       put(0, 1, 5, 5);
     }, {"cmd(88, -1, 21, -1)", "cmd(140, -1)", "cmd(141, -1)", "cmd(136, -1, -1, 300)", "cmd(140, -1)",
      "cmd(141, -1)"},
     {0, 20, 280, 0, 399, 0}, true, 0, "", none},
    {"frames_by_the_animation_period", [](NpcCommands&) {
       // The frame is kept as a tick count, not as 0 or 1. A request for 5 is clamped to frame 1
       // and stored as one period, 8; reading divides it back to 1. A request for -4 becomes frame
       // 0.
       gen()[229] = 8;
       put(0, 1, 5, 5);
       put(1, 1, 5, 5);
     }, {"cmd(26, -1, 5)", "cmd(192, -1)", "cmd(26, -2, -4)", "cmd(192, -2)"}, {0, 1, 0, 0}, true, 0, "",
     [](NpcCommands&) { EXPECT_EQ(npc(0).fr, 8); }},
    {"extras_0_to_2", [](NpcCommands&) { put(0, 1, 5, 5); },
     {"cmd(194, -1, 2, 77)", "cmd(193, -1, 2)", "cmd(194, -1, 3, 5)", "cmd(193, -1, 3)", "cmd(193, -1, -1)"},
     {0, 77, 0, 0, 0}, true, 0, "", none},
    {"flags_set_and_read", [](NpcCommands&) { put(0, 1, 5, 5); },
     {"cmd(473, -1)", "cmd(475, -1)", "cmd(477, -1)", "cmd(479, -1)", "cmd(472, -1, 5)", "cmd(474, -1, 0)",
      "cmd(476, -1, 0)", "cmd(478, -1, 0)", "cmd(473, -1)", "cmd(475, -1)", "cmd(477, -1)", "cmd(479, -1)"},
     {0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0}, true, 0, "",
     [](NpcCommands&) {
       // Three of these fields hold the opposite of what scripts see: the commands first read 1
       // while the fields are false, and writing 0 turns them true. ignore_walls is stored
       // directly, and the 5 written to it reads back as 1.
       EXPECT_TRUE(npc(0).ignore_walls && npc(0).not_obstruction && npc(0).suspend_use && npc(0).suspend_move);
     }},
    {"z_of_a_deleted_npc", [](NpcCommands&) { put(0, 1, 5, 5); }, {"cmd(549, -1, 7)", "cmd(548, -1)", "cmd(548, -5)"},
     {0, 7, 0},
     true, 5, "npcz: invalid NPC reference -5 (maybe the NPC was deleted?)", none},
    {"walking_pathing_and_missing", [](NpcCommands&) {
       // Having distance left or following a path both count as walking, so the second NPC turns
       // from 0 to 1 on getting a path, before it has moved. npcmissing answers 1 for the disabled
       // slot 2 as well as for an empty one.
       put(0, 1, 5, 5).ygo = 4;
       put(1, 1, 5, 5);
       put(2, 1, 5, 5, false);
     }, {"cmd(177, -1)", "cmd(117, -1)", "cmd(177, -2)", "cmd(117, -2)", "cmd(628, -2, 9, 9, 0)", "cmd(177, -2)",
      "cmd(560, -2)", "cmd(560, -3)", "cmd(560, -9)"},
     {1, 0, 0, 1, 0, 1, 0, 1, 1}, true, 0, "", none},
    {"pathnpctospot_and_cancel", [](NpcCommands&) {
       put(0, 1, 5, 5).xgo = 45;
       // Leftovers of an earlier path, planted to show that a new path clears them; otherwise 9
       // ticks would already be counted against the new limit of 30.
       npc_runtime()[0].stillticks = 9;
       npc_runtime()[0].stop_when_reached = true;
     }, {"cmd(628, -1, 4, 6, 30)", "cmd(706, -1)"}, {0, 0}, true, 0, "",
     [](NpcCommands&) {
       EXPECT_EQ(runtime(0).pathing, kNpcPathToTile);
       EXPECT_EQ(runtime(0).target_x, 4);
       EXPECT_EQ(runtime(0).target_y, 6);
       EXPECT_EQ(runtime(0).stop_after_stillticks, 30);
       EXPECT_EQ(runtime(0).stillticks, 0);
       EXPECT_FALSE(runtime(0).stop_when_reached);
     }},
    {"pathnpctonpc_then_cancel_trims_the_walk", [](NpcCommands&) {
       put(0, 1, 5, 5).xgo = -45;
       put(3, 1, 8, 8);
     }, {"cmd(629, -1, -4, 1, 0)", "cmd(706, -1)", "cmd(630, -1)", "cmd(706, -1)"}, {0, -4, 0, 0}, true, 0, "",
     [](NpcCommands&) {
       EXPECT_EQ(runtime(0).pathing, kNpcPathNone);
       EXPECT_EQ(runtime(0).target_npc, 0);
       // Cancelling keeps the remainder by 20, so -45 becomes -5: the NPC finishes the tile it is
       // crossing and does not stop between tiles.
       EXPECT_EQ(npc(0).xgo, -5);
     }},
    {"pathnpctonpc_to_no_npc", [](NpcCommands&) { put(0, 1, 5, 5); }, {"cmd(629, -1, 4, 1, 0)"}, {0}, true, 5,
     "pathnpctonpc: invalid npc reference; no NPCs of ID 4 from pool 0 exist",
     [](NpcCommands&) { EXPECT_EQ(runtime(0).pathing, kNpcPathNone); }},
    {"checknpcwall_from_its_tile", [](NpcCommands&) {
       // At x = 70 the NPC stands half a tile over, yet the test uses its tile (3, 4). The pass
       // value 1 is a wall on the north edge, so only direction 0 is blocked; 5 is no direction
       // and gives 0.
       put(0, 1, 3, 4).x += 10;
       movetest::MapScope::set_pass(3, 4, 1);
     }, {"cmd(259, -1, 0)", "cmd(259, -1, 1)", "cmd(259, -1, 5)"}, {1, 0, 0}, true, 0, "", none},
    {"destroynpc_frees_the_slot", [](NpcCommands&) {
       put(0, 1, 3, 4);
       // Without a slice to begin with, the check for a null walkabout afterwards would prove
       // nothing.
       create_npc_walkabout(0);
     }, {"cmd(122, -1)", "cmd(126, -1)", "cmd(122, -1)", "cmd(560, -1)"}, {1, 0, -1, 1}, true, 0, "",
     [](NpcCommands&) { EXPECT_EQ(npc_walkabouts()[0], nullptr); }},
    {"getnpcid_of_a_disabled_npc", [](NpcCommands&) { put(0, 3, 3, 4, false); }, {"cmd(122, -1)", "cmd(122, 3)"}, {3,
     -1}, true, 0,
     "", none},
    {"usenpc_asks_the_tick", [](NpcCommands&) { put(0, 2, 3, 4); put(1, 2, 3, 4); }, {"cmd(35, 2)"}, {0}, true, 0, "",
     [](NpcCommands&) { EXPECT_EQ(play_state().script_requests.npc_use_request, 1); }},
    {"waitfornpc_while_it_walks", [](NpcCommands&) { put(0, 2, 3, 4).xgo = 20; }, {"cmd(4, 2)"}, {-99}, false, 0, "",
     none},
    {"waitfornpc_outside_the_ids", [](NpcCommands&) { put(0, 2, 3, 4).xgo = 20; }, {"cmd(4, -301)", "cmd(4, 5)"}, {0,
     0}, true, 0,
     "", none},
    {"changenpcid_into_the_other_pool", [](NpcCommands&) {
       put(0, 2, 1, 1);
       // Definition 2 of pool 1 gets a look of its own. The id stays 2 through the change, so only
       // the picture and palette show that the other pool was read.
       SetNPCD(npc_pools()[1][2], npcdPicture, 2);
       SetNPCD(npc_pools()[1][2], npcdPalette, 7);
       create_npc_walkabout(0);
     }, {"cmd(124, -1, 2, 1)", "cmd(124, 2, 1, 0)", "cmd(709, -1)", "cmd(122, -1)", "cmd(124, -1, 0, 3)"},
     {0, 0, 1, 2, 0}, true, 4, "invalid npc pool 3",
     [](NpcCommands&) {
       EXPECT_EQ(npc(0).id, 3);
       // Only the first call changes anything. The second asks for id 2 and leaves this NPC alone,
       // as it is now in pool 1, and the last is refused for its pool.
       EXPECT_EQ(commandstest::g_refreshes, 1);
       EXPECT_EQ(shown(0), (std::vector<std::int32_t>{2, 7}));
     }},
    {"alternpc_and_readnpc", [](NpcCommands&) {
       // Both NPCs share definition 1, so a change made through the id is read through the other's
       // reference, and both walkabouts must be redrawn with picture 4. The picture 6 is refused
       // and 4 stays.
       put(0, 1, 1, 1);
       put(1, 1, 2, 1);
       create_npc_walkabout(0);
       create_npc_walkabout(1);
     }, {"cmd(78, 1, 0, 4)", "cmd(182, -2, 0)", "cmd(78, -1, 0, 6)", "cmd(182, 1, 0)", "cmd(78, 1, 12, 7)",
      "cmd(182, 1, 12)", "cmd(182, 1, 3, 1)", "cmd(182, 1, 19)"},
     {0, 4, 0, 4, 0, 7, 4, 0}, true, 5, "invalid NPCstat: constant 19",
     [](NpcCommands&) {
       EXPECT_TRUE(map_reload_state(MapPart::npcd).dirty);
       EXPECT_EQ(GetNPCD(npc_pools()[0][1], npcdPicture), 4);
       EXPECT_EQ(shown(0)[0], 4);
       EXPECT_EQ(shown(1)[0], 4);
     }},
    {"alternpc_out_of_range_picture_only_marks", [](NpcCommands&) { put(0, 1, 1, 1); }, {"cmd(78, -1, 0, 6)"}, {0},
     true, 0, "",
     [](NpcCommands&) {
       // The definitions are marked as changed even though the value was refused and the picture
       // is still 0.
       EXPECT_TRUE(map_reload_state(MapPart::npcd).dirty);
       EXPECT_EQ(GetNPCD(npc_pools()[0][1], npcdPicture), 0);
     }},
    {"alternpc_of_a_reference_with_a_pool", [](NpcCommands&) { put(0, 1, 1, 1); }, {"cmd(78, -1, 3, 9, 1)"}, {0}, true,
     5,
     "alternpc: npc pool argument is only allowed when using an NPC ID, but an NPC reference was used",
     [](NpcCommands&) {
       // Here the refusal comes before the mark, so nothing counts as changed and the speed keeps
       // its default of 4.
       EXPECT_FALSE(map_reload_state(MapPart::npcd).dirty);
       EXPECT_EQ(GetNPCD(npc_pools()[0][1], npcdSpeed), 4);
     }},
    {"readnpc_of_an_id_the_pool_lacks", none, {"cmd(182, 7, 3)"}, {0}, true, 5, "readnpc: invalid NPC ID 7", none},
    {"createnpc_in_a_pool_that_is_none", none, {"cmd(125, 0, 3, 4, 0, 2)", "cmd(125, 5, 3, 4, 0)"}, {0, 0}, true, 4,
     "invalid npc pool 2",
     [](NpcCommands&) {
       // Neither the absent pool 2 nor id 5, one past the end of pool 0, may leave a half-made NPC
       // in a slot.
       for (std::int32_t i = 0; i < kMapNPCInstances; ++i) ASSERT_EQ(npc(i).id, 0) << i;
     }},
    {"mountnpcvehicle_of_a_deleted_npc", none, {"cmd(665, -3)"}, {0}, true, 5,
     "mountnpcvehicle: invalid NPC reference -3 (maybe the NPC was deleted?)",
     [](NpcCommands&) { EXPECT_FALSE(vehicle_state().active); }},
};

// The last argument names the cases; gtest requires such names to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, NpcTable, testing::ValuesIn(kNpcRows), commandstest::RowName());

// waitfornpc holds while the NPC walks or follows a path, and ends when it
// stops or the map it began on is left.
TEST_F(NpcCommands, WaitfornpcEndsWhenTheNpcStopsOrTheMapChanges) {
  put(0, 2, 3, 4).xgo = 20;
  run({"cmd(4, -1)"}, false);
  world.tick();
  EXPECT_EQ(script_global(1), 0);
  npc_instances()[0].xgo = 0;
  // The walk is swapped for a path between two ticks, so the wait never sees the NPC idle and must
  // hold on the path alone.
  npc_runtime()[0].pathing = kNpcPathToTile;
  world.tick();
  EXPECT_EQ(script_global(1), 0);
  npc_runtime()[0].pathing = kNpcPathNone;
  world.tick();
  EXPECT_EQ(script_global(1), 1);
  npc_instances()[0].ygo = 20;
  run({"cmd(4, 2)"}, false);
  // The NPC still has 20 pixels to go, so only the change of map can end this second wait.
  current_map() = 1;
  world.tick();
  EXPECT_EQ(script_global(1), 1);
}

}  // namespace
