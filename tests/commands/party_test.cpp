// The party's commands, run by assembled scripts on a party of heroes
// 10-13 in slots 0-3 standing on (7, 8) of a 20 x 15 map with a wall on
// the east edge of (7, 8), and a 3-map game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_floor.h"
#include "commands/world_commands_fixture.h"
#include "gamedata/session.h"
#include "gamedata/zonemaps.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/menus/menu_screens.h"
#include "game/party/party.h"
#include "game/party/party_movement.h"
#include "game/party/trail.h"
#include "game/pathing/hero_pathing.h"
#include "game/suspend_bits.h"
#include "game/world_seams.h"
#include "gamedata/general.h"
#include "gamedata/npcs.h"
#include "script/engine_hooks.h"
#include "script/run_hooks.h"

namespace {

using commandstest::WorldCommands;

constexpr int kMapW = 20, kMapH = 15;

// The replaced screens open nothing and record their arguments here. -1 means the screen was never
// reached, which the refusal rows check, so the constructor must reset these for each test.
int g_status_slot = -1;
int g_spells_slot = -1;
// A list, so that the order of openings shows too: false is the order menu, true the team menu.
std::vector<bool> g_swap_screens;
int g_renamed = -1;
int g_equip_slot = -1;
bool g_equip_switch = false;

// Rows address heroes in two ways. A slot is a place in the party array, 0-3 active and 4-40
// reserve, and an empty one has id -1. A rank is a place in the walking line, which skips empty
// slots, so with slot 1 empty rank 1 is the hero in slot 2.
struct PartyCommands : WorldCommands {
  PartyCommands() {
    install_world_hooks();
    no_error_dialog();
    prelude = "command 544 heroz\ncommand 668 pathherotospot\ncommand 669 pathherotonpc\ncommand 670 cancelheropath\n"
              "command 705 heropathtargetnpc\ncommand 715 removeherofromslot\n";
    reset_map_data();
    reset_trail_state();
    dim_gmap(800);
    map_size() = {kMapW, kMapH};
    // Both maps start as all zeros, so the only wall inside the map is the one set below.
    for (TileMap* m : {&pass_map(), &foe_map()})
      *m = TileMap{kMapW, kMapH, std::vector<std::uint8_t>(std::size_t(kMapW * kMapH)), 0};
    zonemap_init(zone_map(), kMapW, kMapH);
    // Tiles are stored row by row, so (7, 8) is index 7 + 8 * 20 = 167. The value 2 is the wall
    // bit of the east edge.
    pass_map().data[std::size_t(7 + 8 * kMapW)] = 2;
    // This is the number of the last map, not a count: maps 0-2 exist and teleporting to 3 is
    // refused.
    gen()[0] = 2;
    gen()[35] = 40;
    for (int slot = 0; slot < kActivePartySlots; ++slot) set_hero(slot, 10 + slot);
    // Ranks are worked out from the slots, so this has to follow the filling of the party, and any
    // row that changes the active slots calls it again.
    update_caterpillar_ranks();
    place_leader(7, 8);
    g_status_slot = -1;
    g_spells_slot = -1;
    g_swap_screens.clear();
    g_renamed = -1;
    g_equip_slot = -1;
    g_equip_switch = false;
    // The current hooks are copied and only some members replaced, so the rest stay as
    // install_world_hooks left them. The same goes for the seams further down.
    MenuScreenHooks m = menu_screen_hooks();
    m.status_screen = [](std::int32_t slot) { g_status_slot = slot; };
    m.spells_menu = [](std::int32_t slot) { g_spells_slot = slot; };
    m.hero_swap_menu = [](bool team) { g_swap_screens.push_back(team); };
    m.equip_menu = [](std::int32_t slot, bool allow_switch) {
      g_equip_slot = slot;
      g_equip_switch = allow_switch;
    };
    set_menu_screen_hooks(m);
    WorldSeams s = world_seams();
    s.rename_hero = [](std::int32_t slot) {
      g_renamed = slot;
      // True for slot 1 only, so a row can see both answers reach the script. In the rename row
      // slot 2 is empty and must not get here: g_renamed stays at 3 from the call before.
      return slot == 1;
    };
    set_world_seams(s);
  }
  ~PartyCommands() override {
    reset_menu_screen_hooks();
    // The party outlives the fixture, and rows also fill reserve slots, so the loop runs through
    // the last slot and not just the active ones.
    for (int slot = 0; slot <= kLastPartySlot; ++slot) party()[slot] = HeroState{};
    reset_map_data();
    reset_trail_state();
  }
  static void place_leader(int x, int y) {
    // The last value is the facing, 2 for down; the rows on refused directions expect to find it
    // unchanged.
    cats()[0] = {x * 20, y * 20, 0, 2};
    // Spreads the leader's spot along the trail, so the other ranks stand there too. It has to
    // come after the write above or they would get the old spot.
    reset_caterpillar_trail();
  }
  static void set_hero(int slot, int id) {
    // Only the id and name change. Putting a hero in an active slot does not rebuild the ranks;
    // the caller does that.
    party()[slot].id = id;
    party()[slot].name = "Hero " + std::to_string(id);
  }
  static std::vector<int> ids(int from, int to) {
    std::vector<int> v;
    // Both ends are included, so ids(0, 4) gives the active party and the first reserve slot.
    for (int slot = from; slot <= to; ++slot) v.push_back(party()[slot].id);
    return v;
  }
};

using PartyRow = commandstest::ScriptRow<PartyCommands>;
using commandstest::none;

// Every reserve slot taken by heroes 20-56.
void full_reserve(PartyCommands&) {
  for (int slot = kActivePartySlots; slot <= kLastPartySlot; ++slot) PartyCommands::set_hero(slot, 16 + slot);
}

void only_hero_0(PartyCommands&) {
  // Hero 10 stays in slot 0 as the whole active party, which sets up the rule that the last active
  // hero can't be swapped out or deleted unless a reserve hero can step in.
  for (int slot = 1; slot < kActivePartySlots; ++slot) party()[slot].id = -1;
  update_caterpillar_ranks();
}

class PartyTable : public commandstest::ScriptTable<PartyCommands> {};

TEST_P(PartyTable, ValuesMessagesAndState) {
  run_row(GetParam(), [this] { world.sink.clear(); });
}

// The columns are those of the fixture's ScriptRow: name, setup, commands, one result for each
// command, whether the script ends, error level, error text and a last check. Lookups that find no
// hero answer -1, while commands that act on one answer 0 and leave the party alone.
const PartyRow kPartyRows[] = {
    {"walkhero_right_two_tiles", [](PartyCommands&) { PartyCommands::place_leader(4, 8); }, {"cmd(10, 0, 1, 2)"}, {0}, true, 0, "",
     [](PartyCommands&) {
       // Distances left to go are negative to the right, so two tiles are -40. The setup moves the
       // leader to (4, 8) because the wall on the east edge of (7, 8) would block a walk from the
       // usual spot.
       EXPECT_EQ(hero_motion()[0].xgo, -40);
       EXPECT_EQ(hero_motion()[0].ygo, 0);
       EXPECT_EQ(hero_trail_dir(0), 1);
       // Twenty updates are enough for the 40 pixels; the walk must then have ended by itself on
       // (6, 8).
       for (int t = 0; t < 20; ++t) update_heroes_and_steps(0);
       EXPECT_EQ(hero_tile(0), (XYPair{6, 8}));
       EXPECT_EQ(hero_motion()[0].xgo, 0);
     }},
    {"heroiswalking_follows_the_leader", [](PartyCommands&) { hero_motion()[0].xgo = -20; },
     {"cmd(116, 2)", "cmd(116, 0)", "cmd(116, 3)"}, {1, 1, 1}, true, 0, "", none},
    {"heroiswalking_held_caterpillar", [](PartyCommands&) {
       hero_motion()[0].xgo = -20;
       // While the line follows its leader, each rank counts as walking when the leader does. With
       // this bit set rank 2 answers for itself and gives 0, while the leader still gives 1.
       gen()[kSuspendWord] = 1 << kSuspendCaterpillar;
     },
     {"cmd(116, 2)", "cmd(116, 0)"}, {0, 1}, true, 0, "", none},
    {"checkherowall_east_wall", none, {"cmd(258, 0, 1)", "cmd(258, 0, 3)", "cmd(258, 0, 7)", "cmd(258, 0, 0)"},
     {1, 0, 0, 0}, true, 0, "", none},
    {"checkherowall_map_edge", [](PartyCommands&) { cats()[1 * trail_index(1)] = {0, 0, 0, 0}; },
     {"cmd(258, 1, 0)", "cmd(258, 1, 3)", "cmd(258, 1, 2)"}, {1, 1, 0}, true, 0, "", none},
    {"swapouthero_with_reserve_full", full_reserve, {"cmd(68, 11)"}, {0}, true, 0, "",
     [](PartyCommands&) { EXPECT_EQ(PartyCommands::ids(0, 4), (std::vector<int>{10, 11, 12, 13, 20})); }},
    {"swapouthero_to_the_last_reserve_slot", none, {"cmd(68, 11)", "cmd(90, 11)", "cmd(70)"}, {0, 40, 1}, true, 0,
     "", none},
    {"swapouthero_of_the_last_active_hero", only_hero_0, {"cmd(68, 10)", "cmd(90, 10)", "cmd(19)"}, {0, 0, 10}, true,
     0, "", none},
    {"swapinhero_searches_from_the_end",
     [](PartyCommands&) {
       party()[2].id = -1;
       PartyCommands::set_hero(5, 30);
       // The same hero id sits in slots 5 and 9. The search runs from the end, so slot 9 is
       // emptied into the free active slot 2 and slot 5 keeps its copy.
       PartyCommands::set_hero(9, 30);
     },
     {"cmd(69, 30)"}, {0}, true, 0, "",
     [](PartyCommands&) {
       EXPECT_EQ(PartyCommands::ids(0, 3), (std::vector<int>{10, 11, 30, 13}));
       EXPECT_EQ(party()[9].id, -1);
       EXPECT_EQ(party()[5].id, 30);
     }},
    {"deletehero_of_the_only_hero", only_hero_0, {"cmd(67, 10)"}, {0}, true, 0, "",
     [](PartyCommands&) { EXPECT_EQ(party()[0].id, 10); }},
    {"deletehero_of_one_of_two", [](PartyCommands& t) { only_hero_0(t); PartyCommands::set_hero(7, 30); },
     {"cmd(67, 10)", "cmd(90, 10)", "cmd(19)"}, {0, -1, 30}, true, 0, "", none},
    {"hero_missing_from_the_party", none, {"cmd(68, 7)"}, {0}, true, 2,
     "swapouthero: Couldn't find hero with ID 7 in the party",
     [](PartyCommands&) { EXPECT_EQ(PartyCommands::ids(0, 3), (std::vector<int>{10, 11, 12, 13})); }},
    {"teleporttomap_beyond_the_last_map", none, {"cmd(61, 3, 0, 0)"}, {0}, true, 5,
     "teleporttomap: invalid map number 3", [](PartyCommands&) {
       // A refused map leaves the current map, the leader's pixel 7 * 20 = 140 and the reload
       // request untouched.
       EXPECT_EQ(current_map(), 0);
       EXPECT_EQ(cats()[0].x, 140);
       EXPECT_FALSE(play_state().script_requests.map_reload_request);
     }},
    {"teleporttomap_requests_and_waits", none, {"cmd(61, 2, 3, 4)"}, {0}, true, 0, "", [](PartyCommands&) {
       // The map number and the leader's pixels, 3 * 20 = 60 and 4 * 20 = 80, change at once.
       // Loading the map is only requested, so until that is served the map data is still the old
       // one.
       EXPECT_EQ(current_map(), 2);
       EXPECT_EQ(cats()[0].x, 60);
       EXPECT_EQ(cats()[0].y, 80);
       EXPECT_TRUE(play_state().script_requests.map_reload_request);
     }},
    {"teleporttomap_tiles_at_the_int32_ends", none, {"cmd(61, 0, 2147483647, -2147483648)"}, {0}, true, 0, "",
     [](PartyCommands&) {
       EXPECT_EQ(cats()[0].x, 2147483647);
       // Written as a subtraction because 2147483648 does not fit an int, so negating it would not
       // give an int constant. Tile times 20 is held at the int32 ends here.
       EXPECT_EQ(cats()[0].y, -2147483647 - 1);
     }},
    {"walkhero_tiles_at_the_int32_ends", none, {"cmd(10, 0, 2, -2147483648)", "cmd(10, 1, 1, 2147483647)"}, {0, 0},
     true, 0, "", [](PartyCommands&) {
       // Down is negative, so the lowest int32 in tiles turns into a positive distance, capped at
       // the highest int32. The second walk gives the capped 2147483647 negated, one short of the
       // lowest value.
       EXPECT_EQ(hero_motion()[0].ygo, 2147483647);
       EXPECT_EQ(hero_motion()[1].xgo, -2147483647);
     }},
    {"walkhero_of_no_direction", none, {"cmd(10, 0, 4, 1)", "cmd(10, 0, -1, 1)"}, {0, 0}, true, 0, "",
     [](PartyCommands&) {
       // Walking takes directions 0-3 only: 4 and -1 are ignored, leaving distance and facing
       // alone. Setting a direction differs, as it reduces its value by abs mod 4, so -3 becomes
       // 3.
       EXPECT_EQ(hero_motion()[0].xgo, 0);
       EXPECT_EQ(hero_motion()[0].ygo, 0);
       EXPECT_EQ(hero_trail_dir(0), 2);
     }},
    {"walkhero_of_no_rank", none, {"cmd(10, 4, 1, 1)"}, {0}, true, 4, "walkhero: invalid hero caterpillar party rank 4",
     [](PartyCommands&) {
       // Rank 4 is refused and not clamped to 3, so nobody walks. The height command does clamp:
       // there rank 9 acts on rank 3 and -4 on the leader.
       for (int rank = 0; rank < kActivePartySlots; ++rank) EXPECT_EQ(hero_motion()[rank].xgo, 0);
     }},
    {"directions_by_abs_mod_4", none,
     {"cmd(53, 0, -3)", "cmd(102, 0)", "cmd(53, 1, -2147483648)", "cmd(102, 1)", "cmd(53, 2, 6)", "cmd(102, 2)"},
     {0, 3, 0, 0, 0, 2}, true, 0, "", none},
    {"frames_clamped_to_0_and_1", none, {"cmd(25, 0, 5)", "cmd(191, 0)", "cmd(25, 1, -2)", "cmd(191, 1)"},
     {0, 1, 0, 0}, true, 0, "", [](PartyCommands&) { EXPECT_EQ(hero_motion()[0].walk_counter, gen_period_or_default()); }},
    {"tiles_and_pixels", [](PartyCommands&) { cats()[trail_index(1)] = {59, 41, 0, 0}; },
     {"cmd(43, 0)", "cmd(44, 0)", "cmd(138, 0)", "cmd(139, 0)", "cmd(43, 1)", "cmd(44, 1)", "cmd(138, 1)"},
     {7, 8, 140, 160, 2, 2, 59}, true, 0, "", none},
    {"puthero_clamps_to_the_map", none, {"cmd(135, 1, 1000, -5)", "cmd(138, 1)", "cmd(139, 1)", "cmd(43, 0)"},
     {0, 380, 0, 7}, true, 0, "", none},
    {"puthero_wraps_a_wrapping_map", [](PartyCommands&) { gmap()[5] = 1; },
     {"cmd(135, 1, 410, -20)", "cmd(138, 1)", "cmd(139, 1)"}, {0, 10, 280}, true, 0, "", none},
    {"setheroposition_moves_the_ranks_block", none, {"cmd(87, 2, 25, 3)", "cmd(43, 2)", "cmd(44, 2)", "cmd(43, 1)"},
     {0, 19, 3, 7}, true, 0, "", [](PartyCommands&) {
       // A rank owns the run of trail entries from its own index up to the next rank's, and all of
       // them move. Tile 25 is clamped to 19, pixel 380.
       for (int i = trail_index(2); i < trail_index(3); ++i) EXPECT_EQ(cats()[i].x, 380) << i;
       // The next rank's block begins here and must still be at 7 * 20 = 140.
       EXPECT_EQ(cats()[trail_index(3)].x, 140);
     }},
    {"heights_clamp_the_rank", none, {"cmd(96, 9, 7)", "cmd(544, 3)", "cmd(96, -4, 2)", "cmd(544, 0)"},
     {0, 7, 0, 2}, true, 0, "", none},
    {"speeds_clamped_to_0_20", none, {"cmd(81, 0, 50)", "cmd(321, 0)", "cmd(81, 1, -5)", "cmd(321, 1)"},
     {0, 20, 0, 0}, true, 0, "", none},
    {"ranks_slots_and_the_leader", [](PartyCommands&) { party()[1].id = -1; update_caterpillar_ranks(); },
     {"cmd(19)", "cmd(134, 1)", "cmd(134, 3)", "cmd(134, -1)", "cmd(133, 2)", "cmd(133, 1)", "cmd(133, 5)",
      "cmd(31, 12)", "cmd(31, 13)", "cmd(31, 11)", "cmd(31, -1)", "cmd(90, 13)", "cmd(90, 99)", "cmd(70)"},
     {10, 12, -1, -1, 12, -1, -1, 1, 2, -1, -1, 3, -1, 1}, true, 0, "", none},
    {"herobyslot_of_no_slot", none, {"cmd(133, 41)"}, {-1}, true, 4, "herobyslot: invalid hero party slot 41", none},
    {"removeherofromslot", [](PartyCommands&) { PartyCommands::set_hero(6, 30); },
     {"cmd(715, 5)", "cmd(715, 1)", "cmd(715, 6)", "cmd(90, 30)"}, {-1, 0, 0, -1}, true, 0, "",
     [](PartyCommands&) { EXPECT_EQ(PartyCommands::ids(0, 3), (std::vector<int>{10, -1, 12, 13})); }},
    {"removeherofromslot_refills_the_active_party",
     [](PartyCommands& t) { only_hero_0(t); PartyCommands::set_hero(8, 30); }, {"cmd(715, 0)", "cmd(19)"}, {0, 30},
     true, 0, "", none},
    {"swapbyposition_clamps_both", [](PartyCommands&) { PartyCommands::set_hero(40, 30); }, {"cmd(89, -5, 99)"}, {0},
     true, 0, "", [](PartyCommands&) {
       // Slot -5 is clamped to 0 and 99 to 40, the last slot, so heroes 10 and 30 trade places
       // across the whole party.
       EXPECT_EQ(party()[0].id, 30);
       EXPECT_EQ(party()[40].id, 10);
     }},
    {"lock_and_unlock", none, {"cmd(71, 12)", "cmd(71, 13)", "cmd(72, 13)"}, {0, 0, 0}, true, 0, "",
     [](PartyCommands&) {
       // A set lock is stored as -1, not 1. Hero 13 was locked and then unlocked, which gives 0.
       EXPECT_EQ(party()[2].locked, -1);
       EXPECT_EQ(party()[3].locked, 0);
     }},
    {"lockhero_of_a_missing_hero", none, {"cmd(71, 99)"}, {0}, true, 2,
     "lockhero: Couldn't find hero with ID 99 in the party", none},
    {"rename_through_the_seam", [](PartyCommands&) { party()[2].id = -1; },
     {"cmd(146, 1)", "cmd(146, 3)", "cmd(146, 2)"}, {1, 0, 0}, true, 0, "",
     [](PartyCommands&) { EXPECT_EQ(g_renamed, 3); }},
    {"statusscreen_of_active_heroes_only", [](PartyCommands&) { PartyCommands::set_hero(5, 30); },
     {"cmd(150, 5)", "cmd(150, -1)", "cmd(150, 2)"}, {0, 0, 0}, true, 0, "",
     [](PartyCommands&) { EXPECT_EQ(g_status_slot, 2); }},
    {"spellsmenu_of_active_heroes_only", [](PartyCommands&) { PartyCommands::set_hero(5, 30); },
     {"cmd(152, 5)", "cmd(152, -1)", "cmd(152, 4)", "cmd(152, 2)"}, {0, 0, 0, 0}, true, 0, "",
     [](PartyCommands&) { EXPECT_EQ(g_spells_slot, 2); }},
    {"spellsmenu_of_a_reserve_hero_shows_nothing", [](PartyCommands&) { PartyCommands::set_hero(5, 30); },
     {"cmd(152, 5)"}, {0}, true, 0, "", [](PartyCommands&) { EXPECT_EQ(g_spells_slot, -1); }},
    {"ordermenu_and_teammenu", none, {"cmd(157)", "cmd(158)"}, {0, 0}, true, 0, "",
     [](PartyCommands&) { EXPECT_EQ(g_swap_screens, (std::vector<bool>{false, true})); }},
    {"equipmenu_of_minus_one_the_first_hero", [](PartyCommands&) { party()[0].id = -1; }, {"cmd(154, -1)"}, {0},
     true, 0, "",
     [](PartyCommands&) {
       // -1 asks for the first hero present; slot 0 is empty, so that is slot 1. Leaving out the
       // second argument allows switching heroes.
       EXPECT_EQ(g_equip_slot, 1);
       EXPECT_TRUE(g_equip_switch);
     }},
    {"equipmenu_flag_zero_keeps_the_hero", none, {"cmd(154, 2, 0)"}, {0}, true, 0, "",
     [](PartyCommands&) {
       EXPECT_EQ(g_equip_slot, 2);
       // An explicit 0 as second argument turns switching off, while the slot is passed on as
       // given.
       EXPECT_FALSE(g_equip_switch);
     }},
    {"equipmenu_of_no_active_hero", [](PartyCommands&) {
       // Each call fails for its own reason: slot 5 holds a hero but is reserve, slot 3 is empty,
       // -2 has no special meaning as -1 has, and 4 is the first slot past the active ones.
       party()[3].id = -1;
       PartyCommands::set_hero(5, 30);
     },
     {"cmd(154, 5)", "cmd(154, 3)", "cmd(154, -2)", "cmd(154, 4)"}, {0, 0, 0, 0}, true, 0, "",
     [](PartyCommands&) { EXPECT_EQ(g_equip_slot, -1); }},
    {"pathherotospot", [](PartyCommands&) { hero_still_ticks()[1] = 9; }, {"cmd(668, 1, 5, 6, 10)"}, {0}, true, 0, "",
     [](PartyCommands&) {
       const HeroPath& p = hero_paths()[1];
       EXPECT_EQ(p.mode, kHeroPathToTile);
       EXPECT_EQ((XYPair{p.target_x, p.target_y}), (XYPair{5, 6}));
       EXPECT_EQ(p.stop_after, 10);
       // The path is tied to the map it was set on; cancelling puts -1 here.
       EXPECT_EQ(p.map, current_map());
       // The 9 ticks already counted are cleared because this path gives up after 10. With a limit
       // of 0 the count is never needed and stays at 9, as the next row shows.
       EXPECT_EQ(hero_still_ticks()[1], 0);
     }},
    {"pathherotospot_never_stopping_keeps_the_count", [](PartyCommands&) { hero_still_ticks()[1] = 9; },
     {"cmd(668, 1, 5, 6, 0)"}, {0}, true, 0, "", [](PartyCommands&) { EXPECT_EQ(hero_still_ticks()[1], 9); }},
    {"pathherotonpc_then_its_target", [](PartyCommands&) { npc_instances()[4].id = 3; },
     {"cmd(669, 1, 2, 1, 0)", "cmd(705, 1)", "cmd(705, 0)", "cmd(669, 2, -5, 0, 0)", "cmd(705, 2)"},
     {0, -5, 0, 0, -5}, true, 0, "", [](PartyCommands&) {
       // The setup's NPC sits in slot 4 with definition 2, so id 2 and reference -5 reach the same
       // one and both targets read back as -5. The fourth argument decides whether the path ends
       // on arrival, 1 for the first hero and 0 for the second.
       EXPECT_TRUE(hero_paths()[1].stop_when_reached);
       EXPECT_FALSE(hero_paths()[2].stop_when_reached);
       EXPECT_EQ(hero_paths()[2].mode, kHeroPathToNpc);
     }},
    {"pathherotonpc_checks_the_npc_first", none, {"cmd(669, 7, -5, 1, 0)"}, {0}, true, 5,
     "pathherotonpc: invalid NPC reference -5", [](PartyCommands&) { EXPECT_EQ(hero_paths()[0].mode, 0); }},
    {"pathherotonpc_of_no_rank", [](PartyCommands&) { npc_instances()[4].id = 3; }, {"cmd(669, 7, -5, 1, 0)"}, {0},
     true, 4, "pathherotonpc: invalid hero caterpillar party rank 7", none},
    {"cancelheropath_trims_the_walk",
     [](PartyCommands&) {
       hero_motion()[0].xgo = -30;
       hero_motion()[0].ygo = 45;
     },
     {"cmd(668, 0, 5, 6, 0)", "cmd(670, 0)"}, {0, 0}, true, 0, "", [](PartyCommands&) {
       EXPECT_EQ(hero_paths()[0].mode, kHeroPathNone);
       EXPECT_EQ(hero_paths()[0].map, -1);
       // Each axis keeps its remainder by 20, so -30 becomes -10 and 45 becomes 5, and the hero
       // comes to rest on a tile. Only cancelling trims: the next row starts a new path and its
       // -30 stays whole.
       EXPECT_EQ(hero_motion()[0].xgo, -10);
       EXPECT_EQ(hero_motion()[0].ygo, 5);
     }},
    {"a_new_path_does_not_trim", [](PartyCommands&) { hero_motion()[0].xgo = -30; }, {"cmd(668, 0, 5, 6, 0)"}, {0},
     true, 0, "", [](PartyCommands&) { EXPECT_EQ(hero_motion()[0].xgo, -30); }},
};

// The fixture is built anew for each row, so rows can be added or reordered in the table without
// affecting one another.
INSTANTIATE_TEST_SUITE_P(Rows, PartyTable, testing::ValuesIn(kPartyRows), commandstest::RowName());

}  // namespace
