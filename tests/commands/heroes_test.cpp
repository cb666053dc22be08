// The heroes' commands, run by assembled scripts on a game of two heroes:
// hero 0 (HP 10 at level 0, 110 at the top; MP 5 and 55; attack 3 and
// 103), whose list 0 holds attack entry 5 learnt from items and entry 6
// due at level 3 (learn level 4), and hero 1 with the same curves. Slot 0
// holds hero 0 at level 5, slot 1 hero 1 at level 0; the rest are empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/command_rows.h"
#include "commands/world_commands_fixture.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/party/hero_levels.h"
#include "game/party/party.h"
#include "game/state/tags.h"
#include "gamedata/heroes.h"
#include "gamedata/heroservices.h"
#include "gamedata/session.h"
#include "kit/limited_run.h"
#include "script/script_state.h"

namespace {

using commandstest::WorldCommands;

// The place of attack among the stats, and so also its index in kLow and kHigh.
constexpr int kAttack = 2;
constexpr int kLow[3] = {10, 5, 3};
constexpr int kHigh[3] = {110, 55, 103};

// Builds the game from the bottom up: general words, hero definitions, tag tables, then the party
// and last the tags that depend on it. Rows start from this state and change only what they need.
struct HeroCommands : WorldCommands {
  HeroCommands() {
    install_world_hooks();
    gen()[35] = 1;
    gen()[87] = 99;
    gen()[191] = 99;
    // Makes 7 the highest valid element; a row asks for element 8 and is refused.
    gen()[89] = 8;
    // Word 26 is the highest picture of type 0 and word 84 that of type 2. The row
    // pictures_and_palettes asks for picture 9 of both and reads back 5 and 7.
    gen()[26] = 5;
    gen()[30] = 6;
    gen()[84] = 7;
    for (int id = 0; id <= 1; ++id) {
      HeroDefinition d(id);
      d.name = "Hero " + std::to_string(id);
      for (int i = 0; i < 3; ++i) {
        d.stats_at_zero[std::size_t(i)] = kLow[i];
        d.stats_at_max[std::size_t(i)] = kHigh[i];
      }
      d.spell_lists[0][0] = {5, 0};
      d.spell_lists[0][1] = {6, 4};
      // Attack entry 5 stands in two lists, so learning it from items has two places to fill;
      // teachspell_from_items checks this second one.
      d.spell_lists[1][3] = {5, 0};
      d.battle_pic = 2;
      d.battle_pal = 3;
      d.walkabout_pic = 4;
      d.portrait_pal = 9;
      d.hand_a = {11, 12};
      d.hand_b = {13, 14};
      // The function place does not copy the elements to the party's hero, which is why
      // elemental_damage reads 0 for element 2 and not a value made from this one.
      d.elements[2] = 1.5f;
      // Only hero 0 has such a tag. Setting that hero's HP to 0 must turn tag 30 off, and a row
      // tests just that.
      d.is_alive_tag = id == 0 ? 30 : 0;
      save_hero_definition(d, id);
    }
    // Comes after the definitions are saved, because it loads the tag numbers they hold. The tags
    // can be worked out only when the tables and the party are both there, and tag 30 is then on.
    load_hero_and_item_tag_tables();
    place(0, 0, 5);
    place(1, 1, 0);
    evaluate_hero_tags();
    // Names for the commands whose errors open with the command's own name, such as
    // "experiencetolevel: empty hero slot 2".
    prelude = "command 270 experiencetolevel\ncommand 449 resetheropicture\ncommand 497 setheroelementaldamage\n";
  }
  // A hero as addhero leaves it at level lev, full, with its definition's
  // pictures.
  static HeroState& place(int slot, int id, int lev) {
    // The order counts: the maximum stats are worked out from the base stats, the current ones are
    // copied from the maximum, and the level MP follows the level already set.
    HeroState& h = party()[slot];
    h.id = id;
    h.lev = lev;
    h.exp = 0;
    h.exp_mult = 0.2;
    h.equipment.fill(-1);
    // Holds the cost of the next level alone, not a running total. With the factor 0.2 it is 30 at
    // level 0 and 112 at level 5.
    h.exp_next = exp_for_level(lev + 1, 0.2);
    for (int i = 0; i < 3; ++i) h.stats.base[std::size_t(i)] = stat_at_level(lev, kLow[i], kHigh[i]);
    recompute_hero_max_stats(slot);
    h.stats.cur = h.stats.max;
    reset_hero_level_mp(h);
    h.in_battle = {2, 3};
    h.walkabout = {4, -1};
    h.portrait = {0, 9};
    h.hand = {XYPair{11, 12}, XYPair{13, 14}};
    return h;
  }
  static HeroState& h0() { return party()[0]; }
};

// What a refused command must leave as it was.
struct HeroSnapshot {
  // Copies the values, so later changes to the hero do not reach the snapshot. A field of
  // HeroState is guarded only if it is listed here, and a new one that commands can change has to
  // be added.
  explicit HeroSnapshot(const HeroState& h)
      : stats{h.stats.base, h.stats.cur, h.stats.max},
        numbers{h.id, h.lev, h.lev_gain, h.exp, h.exp_next, h.in_battle.pic, h.in_battle.pal, h.walkabout.pic,
                h.walkabout.pal, h.portrait.pic, h.portrait.pal, h.hand[0].x, h.hand[0].y, h.hand[1].x,
                h.hand[1].y, h.hand_set_by_script},
        spells(h.spell_lists),
        level_mp(h.level_mp),
        elements(h.elements) {}
  // Compares member by member, and numbers position by position, which works because this one
  // constructor fills both sides in the same order. The floats must match exactly.
  bool operator==(const HeroSnapshot&) const = default;
  std::array<std::array<std::int32_t, kStatCount>, 3> stats;
  std::vector<std::int32_t> numbers;
  std::array<std::array<std::int32_t, 24>, 4> spells;
  std::array<std::int32_t, 8> level_mp;
  std::array<float, 64> elements;
};

// With a script error expected, a row is to leave slots 0-2 and the stat
// caps as they were.
using HeroRow = commandstest::ScriptRow<HeroCommands>;
using commandstest::none;

class HeroTable : public commandstest::ScriptTable<HeroCommands> {};

TEST_P(HeroTable, ValuesMessagesAndState) {
  const HeroRow& row = GetParam();
  std::vector<HeroSnapshot> before;
  std::int32_t caps_before = 0;
  // The copies are made by a function handed to run_row and not ahead of the call. The comparison
  // below indexes before, so it relies on that function having run.
  run_row(row, [&] {
    for (int slot = 0; slot < 3; ++slot) before.emplace_back(party()[slot]);
    caps_before = gen()[68];
  });
  // Rows without an error are there to change heroes, so their own checks judge the outcome.
  if (row.level == 0) return;
  // Slots 0 and 1 hold the heroes and slot 2 is the empty one that several refused commands name,
  // so a command that fills it by mistake is noticed.
  for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(HeroSnapshot(party()[slot]) == before[std::size_t(slot)]) << slot;
  EXPECT_EQ(gen()[68], caps_before);
}

const HeroRow kHeroRows[] = {
    {"setherostat_maximum_moves_the_base", [](HeroCommands&) {
       // Setting the maximum moves the base by the same difference. From 30 to 50 is 20 more, so
       // the base goes from 10 to 30 and the gap of 20 between them is kept.
       HeroCommands::h0().stats.base[3] = 10;
       HeroCommands::h0().stats.max[3] = 30;
     }, {"cmd(83, 0, 3, 50, 1)", "cmd(64, 0, 3, 2)", "cmd(64, 0, 3, 1)"}, {0, 30, 50}, true, 0, "", none},
    {"experiencetolevel_of_a_new_hero", none, {"cmd(270, 5)", "cmd(270, 5, 0)", "cmd(270, 0)", "cmd(270, 1)"},
     {284, 284, 0, 30}, true, 0, "", none},
    {"setexperience_below_the_level_drops_the_level", none,
     {"cmd(272, 0, 100, 0)", "cmd(185, 0)", "cmd(64, 0, 12, 0)", "cmd(64, 0, 12, 1)", "cmd(269, 0)"},
     {0, -3, 2, -3, 100}, true, 0, "",
     [](HeroCommands&) {
       // A total of 100 pays for level 1 (30) and level 2 (41), and the 29 left do not reach level
       // 3. The hero goes from level 5 to 2, which command 185 answers as a gain of -3, while
       // command 269 still answers the full 100.
       const HeroState& h = HeroCommands::h0();
       EXPECT_EQ(h.exp, 29);
       EXPECT_EQ(h.exp_next, exp_for_level(3, 0.2));
       // The base stats are those of level 2, not level 5's plus the climb
       // from level 0.
       for (int i = 0; i < 3; ++i) EXPECT_EQ(h.stats.base[std::size_t(i)], stat_at_level(2, kLow[i], kHigh[i])) << i;
       // The current HP follows the lowered maximum and does not stay at the higher value of level
       // 5.
       EXPECT_EQ(h.stats.cur[0], h.stats.max[0]);
       EXPECT_EQ(h.learnt_spells, (std::array<std::int32_t, 6>{}));
       EXPECT_EQ(commandstest::g_refreshes, 1);
     }},
    {"setexperience_above_the_level_climbs_from_it", none, {"cmd(272, 0, 284, 0)", "cmd(272, 0, 400, 0)",
     "cmd(185, 0)", "cmd(269, 0)", "cmd(271, 0)"}, {0, 0, 1, 400, 139 - 4}, true, 0, "",
     [](HeroCommands&) {
       // Level 5 stands for a total of 284, so the first call changes no level. The second has 116
       // more; 112 of them buy level 6 and 4 remain, and of the 139 that level 7 costs 135 are
       // still to come.
       const HeroState& h = HeroCommands::h0();
       EXPECT_EQ(h.lev, 6);
       EXPECT_EQ(h.exp, 400 - 284 - 112);
       EXPECT_EQ(h.stats.base[0], stat_at_level(6, kLow[0], kHigh[0]));
     }},
    {"setherostatcap_negative", none, {"cmd(546, 3, -1)"}, {0}, true, 5,
     "set hero stat cap: invalid negative cap value -1", none},
    {"setherostatcap_cuts_every_hero", [](HeroCommands&) {
       // The attack cap of 20 cuts the maximum from 40 and lifts the current value from 1 to 20,
       // whereas the HP cap of 8 brings the current 11 down to 8. Hero 1's attack of 3 lies under
       // the cap and stays.
       HeroCommands::h0().stats.base[2] = 40;
       // Writing to base does not move the maximum, so it is worked out here, before the current
       // values are set by hand.
       recompute_hero_max_stats(0);
       HeroCommands::h0().stats.cur[0] = 11;
       HeroCommands::h0().stats.cur[2] = 1;
     }, {"cmd(546, 2, 20)", "cmd(545, 2)", "cmd(546, 0, 8)", "cmd(64, 0, 2, 0)", "cmd(64, 1, 2, 1)",
     "cmd(64, 0, 0, 0)", "cmd(64, 0, 0, 1)", "cmd(64, 1, 0, 0)"}, {0, 20, 0, 20, 3, 8, 8, 8}, true, 0, "", none},
    {"getherostatcap_of_a_bad_stat", none, {"cmd(545, 12)"}, {0}, true, 5, "invalid stat ID 12", none},
    {"getherostat_of_the_level", [](HeroCommands&) { HeroCommands::h0().lev_gain = 2; },
     {"cmd(64, 0, 12, 0)", "cmd(64, 0, 12, 1)", "cmd(64, 0, 12, 2)", "cmd(64, -5, 12, 0)", "cmd(64, 99, 0, 1)"},
     {5, 2, 0, 5, 0}, true, 0, "", none},
    {"getherostat_of_a_bad_type", none, {"cmd(64, 0, 0, 3)"}, {0}, true, 5,
     "get hero stat: stat type not 'current stat', 'maximum stat' or 'base stat'", none},
    {"setherostat_of_a_bad_type", none, {"cmd(83, 0, 0, 7, -1)"}, {0}, true, 5,
     "set hero stat: stat type not 'current stat', 'maximum stat' or 'base stat'", none},
    {"setherostat_of_a_bad_stat", none, {"cmd(83, 0, 13, 7, 0)"}, {0}, true, 5, "invalid stat ID 13", none},
    {"setherostat_current_base_and_level", none, {"cmd(83, 0, 0, 3, 0)", "cmd(83, 0, 2, 50, 2)",
     "cmd(83, 0, 12, 9, 0)", "cmd(83, 0, 12, 4, 1)", "cmd(83, 0, 12, 4, 2)"}, {0, 0, 0, 0, 0}, true, 0, "",
     [](HeroCommands&) {
       const HeroState& h = HeroCommands::h0();
       EXPECT_EQ(h.stats.cur[0], 3);
       EXPECT_EQ(h.stats.base[2], 50);
       EXPECT_EQ(h.stats.max[2], 50);
       // Stat 12 is the level: type 0 writes the level itself and type 1 the gain. The last call,
       // of type 2, does not touch the level, which stays 9.
       EXPECT_EQ(h.lev, 9);
       EXPECT_EQ(h.lev_gain, 4);
       // Writing the level this way is a bare change of the number; the base stats remain those of
       // level 5, unlike with command 183.
       EXPECT_EQ(h.stats.base[0], stat_at_level(5, kLow[0], kHigh[0]));
     }},
    {"setherostat_of_hp_redoes_the_hero_tags", none, {"cmd(83, 0, 0, 0, 0)"}, {0}, true, 0, "",
     [](HeroCommands& t) {
       // At 0 HP the hero no longer counts as alive, so the tag goes off and the NPCs are
       // refreshed once. The next row sets MP to 0 and must cause neither.
       EXPECT_FALSE(t.tag(30));
       EXPECT_EQ(commandstest::g_refreshes, 1);
     }},
    {"setherostat_of_mp_leaves_the_tags", none, {"cmd(83, 0, 1, 0, 0)"}, {0}, true, 0, "",
     [](HeroCommands& t) {
       EXPECT_TRUE(t.tag(30));
       EXPECT_EQ(commandstest::g_refreshes, 0);
     }},
    {"setherostat_maximum_held_in_range", [](HeroCommands&) {
       // The change of the maximum, 2000 - (-1000) = 3000, would take the base to 2147486000, so
       // it is held at 2147483647. Stat 5 is the mirror case, with a change of -3000 that runs
       // past the lower end.
       HeroCommands::h0().stats.base[4] = 2147483000;
       HeroCommands::h0().stats.max[4] = -1000;
       HeroCommands::h0().stats.base[5] = -2147483000;
       HeroCommands::h0().stats.max[5] = 1000;
     }, {"cmd(83, 0, 4, 2000, 1)", "cmd(83, 0, 5, -2000, 1)"}, {0, 0}, true, 0, "",
     [](HeroCommands&) {
       EXPECT_EQ(HeroCommands::h0().stats.base[4], 2147483647);
       // Written as a subtraction because 2147483648 does not fit an int, so the lowest value
       // cannot be spelt as a plain int literal.
       EXPECT_EQ(HeroCommands::h0().stats.base[5], -2147483647 - 1);
     }},
    {"setherolevel_moves_stats_and_spells", none, {"cmd(183, 1, 3, 0)", "cmd(185, 1)", "cmd(186, 1, -1)",
     "cmd(186, 1, 0)", "cmd(469, 1, 0)", "cmd(186, 1, 1)", "cmd(129, 1, 0, 1)"}, {0, 3, 1, 5, 6, 0, 6}, true, 0, "",
     [](HeroCommands&) {
       // Climbing from level 0 to 3 gains three levels and learns one spell. Command 186 answers
       // it as 5, one below its entry, while 469 and 129 answer the entry 6 itself; past the last
       // learnt spell 186 answers 0.
       const HeroState& h = party()[1];
       EXPECT_EQ(h.lev, 3);
       EXPECT_EQ(h.exp_next, exp_for_level(4, 0.2));
       EXPECT_EQ(h.stats.base[kAttack], stat_at_level(3, kLow[kAttack], kHigh[kAttack]));
     }},
    {"setherolevel_with_forget_takes_the_spell_back", [](HeroCommands&) { HeroCommands::h0().spell_lists[0][1] = 6; },
     {"cmd(183, 0, 1, 0)", "cmd(129, 0, 0, 1)", "cmd(183, 0, 2, 1)", "cmd(129, 0, 0, 1)"}, {0, 6, 0, 0}, true, 0, "",
     none},
    {"setherolevel_of_the_highest_level", none, {"cmd(183, 0, 2147483647, 0)", "cmd(287, 0, 7, 1)"},
     {0, 59652323}, true, 0, "",
     [](HeroCommands&) { EXPECT_EQ(HeroCommands::h0().lev, 2147483647); }},
    {"setherolevel_below_0_does_nothing", none, {"cmd(183, 0, -1, 0)", "cmd(185, 0)"}, {0, 0}, true, 0, "", 
     [](HeroCommands&) { EXPECT_EQ(HeroCommands::h0().lev, 5); }},
    {"giveexperience_to_one_and_to_all", none, {"cmd(184, 1, 30)", "cmd(185, 1)", "cmd(184, -1, 82)",
     "cmd(185, 1)"}, {0, 1, 0, 1}, true, 0, "",
     [](HeroCommands&) {
       // The 30 points buy level 1. The 82 given to slot -1 are shared between the two heroes, 41
       // each, which is just the cost of level 2 and leaves 0. Command 185 answers 1 at the end,
       // as the gain is that of the last gift and not the sum.
       EXPECT_EQ(party()[1].lev, 2);
       EXPECT_EQ(party()[1].exp, 0);
       // The same 41 do not lift hero 0, who needs 112 for level 6, and are simply kept.
       EXPECT_EQ(HeroCommands::h0().exp, 41);
       EXPECT_EQ(party()[1].stats.base[0], stat_at_level(2, kLow[0], kHigh[0]));
     }},
    {"experience_of_a_level", [](HeroCommands&) { HeroCommands::h0().exp = 7; },
     {"cmd(269, 0)", "cmd(271, 0)", "cmd(270, 2147483647)"}, {291, 112 - 7, 2147483647}, true, 0, "", none},
    {"experience_sums_of_the_highest_level_answer_at_once", [](HeroCommands&) { HeroCommands::h0().lev = 2147483647; },
     {"cmd(269, 0)", "cmd(272, 0, 100, 0)", "cmd(64, 0, 12, 0)", "cmd(185, 0)"}, {2147483647, 0, 2, 2 - 2147483647},
     true, 0, "", none},
    {"experiencetolevel_of_an_empty_slot", none, {"cmd(270, 5, 2)"}, {0}, true, 5,
     "experiencetolevel: empty hero slot 2", none},
    {"totalexperience_outside_the_party", none, {"cmd(269, 41)"}, {0}, true, 4, "invalid hero party slot 41", none},
    {"setherolevel_outside_the_party", none, {"cmd(183, -1, 3, 0)"}, {0}, true, 4, "invalid hero party slot -1", none},
    {"giveexperience_outside_the_party", none, {"cmd(184, 41, 3)"}, {0}, true, 4, "invalid hero party slot 41", none},
    {"setexperience_outside_the_party", none, {"cmd(272, 41, 3, 0)"}, {0}, true, 4, "invalid hero party slot 41", none},
    {"level_mp", none, {"cmd(287, 0, 0)", "cmd(287, 0, 2, 1)", "cmd(288, 0, 2, -50)", "cmd(287, 0, 2, 0)",
     "cmd(287, 0, 2, 1)"}, {3, 1, 0, -50, 1}, true, 0, "", none},
    {"getlevelmp_of_a_bad_type", none, {"cmd(287, 0, 0, 2)"}, {0}, true, 5,
     "getlevelmp: stat type should be currentstat (0) or maximumstat (1), not 2", none},
    {"getlevelmp_of_a_bad_level", none, {"cmd(287, 0, 8)"}, {0}, true, 4, "invalid mp level 8", none},
    {"setlevelmp_of_a_bad_level", none, {"cmd(288, 0, -1, 4)"}, {0}, true, 4, "invalid mp level -1", none},
    {"forgetspell_of_a_spell_known_twice", [](HeroCommands&) {
       // The same entry in the first list and in the very last place of the last list: one call of
       // command 128 must clear both and answer 1, and a second call finds nothing and answers 0.
       HeroCommands::h0().spell_lists[0][4] = 9;
       HeroCommands::h0().spell_lists[3][23] = 9;
     }, {"cmd(131, 0, 9)", "cmd(128, 0, 9)", "cmd(131, 0, 9)", "cmd(128, 0, 9)"}, {1, 1, 0, 0}, true, 0, "",
     [](HeroCommands&) { EXPECT_EQ(HeroCommands::h0().spell_lists[3][23], 0); }},
    {"teachspell_from_items", none, {"cmd(132, 0, 5, 0)", "cmd(127, 0, 5)", "cmd(131, 0, 5)", "cmd(132, 0, 5, 0)",
     "cmd(127, 0, 5)", "cmd(132, 0, 6, 4)", "cmd(132, 0, 6, 0)", "cmd(127, 3, 5)", "cmd(131, 0, 0)"},
     {1, -1, 1, 0, 0, 1, 0, 0, 0}, true, 0, "",
     [](HeroCommands& t) {
       // The second place of entry 5 is filled by the same call. The final call of the row asks
       // for entry 0 and gets 0, since the 0 in an empty place is not a known spell.
       EXPECT_EQ(HeroCommands::h0().spell_lists[1][3], 5);
       // The failure on slot 3 is no script error, as the row expects level 0, so its text is
       // counted among all that was reported.
       const std::vector<std::string> texts = t.world.sink.texts();
       EXPECT_EQ(std::count(texts.begin(), texts.end(), "trylearn fail on empty party slot 3"), 1);
     }},
    {"canlearnspell_of_an_empty_slot", none, {"cmd(132, 2, 5, 0)"}, {0}, true, 4,
     "can learn spell: fail on empty party slot 2", none},
    {"read_and_write_spells", none, {"cmd(130, 0, 3, 23, 8)", "cmd(129, 0, 3, 23)", "cmd(130, 0, 4, 0, 8)",
     "cmd(130, 0, 0, 24, 8)", "cmd(130, 0, 0, 5, -1)", "cmd(130, 41, 0, 5, 8)", "cmd(129, 0, 0, 24)",
     "cmd(129, 0, -1, 0)"}, {0, 8, 0, 0, 0, 0, 0, 0}, true, 0, "",
     [](HeroCommands&) { EXPECT_EQ(HeroCommands::h0().spell_lists[0][5], 0); }},
    {"readspell_outside_the_party", none, {"cmd(129, 41, 0, 0)"}, {0}, true, 4, "invalid hero party slot 41", none},
    {"updateherospells", [](HeroCommands&) { HeroCommands::h0().spell_lists[0][1] = 0; },
     {"cmd(445, 0, 0)", "cmd(129, 0, 0, 1)", "cmd(186, 0, -1)"}, {0, 6, 1}, true, 0, "", none},
    {"pictures_and_palettes", none, {"cmd(110, 0, 9, 0)", "cmd(112, 0, 0)", "cmd(110, 0, -9, 2)",
     "cmd(112, 0, 2)", "cmd(110, 0, 9, 7)", "cmd(112, 0, 2)", "cmd(111, 0, 40000, -4)", "cmd(113, 0, 0)",
     "cmd(111, 0, -9, 1)", "cmd(113, 0, 1)", "cmd(112, 0, 3)", "cmd(112, -3, 0)", "cmd(110, 0, -3, 1)",
     "cmd(112, 0, 1)"}, {0, 5, 0, -1, 0, 7, 0, 32767, 0, -1, 0, 5, 0, 0}, true, 0, "", none},
    {"reset_pictures_and_palettes", [](HeroCommands&) {
       // Picture and palette are reset apart from each other: command 449 restores battle picture
       // 2 and leaves palette 1, and command 450 restores portrait palette 9 and leaves picture 6.
       HeroCommands::h0().in_battle = {1, 1};
       HeroCommands::h0().portrait = {6, 6};
     }, {"cmd(449, 0, 0)", "cmd(450, 0, 2)", "cmd(112, 0, 0)", "cmd(113, 0, 0)", "cmd(112, 0, 2)",
     "cmd(113, 0, 2)"}, {0, 0, 2, 1, 6, 9}, true, 0, "", none},
    {"resetheropicture_of_a_bad_type", none, {"cmd(449, 0, 3)"}, {0}, true, 4, "invalid hero picture type 3", none},
    {"resetheropicture_of_an_empty_slot", none, {"cmd(449, 2, 0)"}, {0}, true, 4,
     "resetheropicture: Party hero slot 2 is empty", none},
    {"setheropicture_outside_the_party", none, {"cmd(110, 41, 1, 0)"}, {0}, true, 4, "invalid hero party slot 41",
     none},
    // Combined by the product of the values, the hero's own alone counts.
    {"elemental_damage", [](HeroCommands&) { gen()[88] = 1; }, {"cmd(497, 0, 7, 50)", "cmd(498, 0, 7)",
     "cmd(498, 0, 2)", "cmd(499, 0, 7)", "cmd(497, 0, 1, -25)", "cmd(499, 0, 1)"}, {0, 50, 0, 50, 0, -25}, true, 0, "",
     none},
    {"element_past_general_word_89", none, {"cmd(498, 0, 8)"}, {0}, true, 4, "invalid element number 8", none},
    {"element_past_the_64_a_hero_holds", [](HeroCommands&) { gen()[89] = 100; }, {"cmd(497, 0, 64, 50)"}, {0}, true, 4,
     "invalid element number 64", none},
    {"elemental_damage_of_an_empty_slot", none, {"cmd(497, 2, 0, 50)"}, {0}, true, 5,
     "setheroelementaldamage: Party hero slot 2 is empty", none},
    {"hand_points", none, {"cmd(534, 0, 1, -7)", "cmd(535, 0, 0, 8)", "cmd(536, 0, 1)", "cmd(537, 0, 0)",
     "cmd(536, 0, 0)", "cmd(538, 0, 1)", "cmd(539, 0, 0)"}, {0, 0, -7, 8, 11, 13, 12}, true, 0, "",
     [](HeroCommands&) { EXPECT_EQ(HeroCommands::h0().hand_set_by_script, 1); }},
    {"hand_point_of_a_bad_frame", none, {"cmd(534, 0, 2, 1)"}, {0}, true, 5, "invalid attack frame 2", none},
};

INSTANTIATE_TEST_SUITE_P(Rows, HeroTable, testing::ValuesIn(kHeroRows), commandstest::RowName());

}  // namespace

namespace {

// Every command of the file, with every argument at the edge values
// together and after a valid slot, ends at once and stays in its arrays
// (under the sanitizers, an index past one is a failure).
TEST_F(HeroCommands, EveryCommandTakesEdgeValues) {
  // 41 is a slot the rows above show to be refused, 50000 lies far beyond the arrays, and the last
  // two are the ends of the 32-bit range, where adding or negating overflows.
  const std::vector<std::string> edges = {"0", "-1", "1", "41", "50000", "-2147483648", "2147483647"};
  // More elements than a hero holds, as a script may write.
  gen()[89] = 50001;
  // A command that counts its way up to 2147483647 step by step should fail here and not hold up
  // the whole suite.
  const testkit::LimitedRun limited = testkit::run_limited_checks([&] {
    // Goes through the table of commands itself, so a command added there is tried without any
    // change to this test.
    for (const CommandRow& row : world_hero_commands()) {
      std::vector<std::string> calls;
      const std::string id = "cmd(" + std::to_string(row.id);
      for (const std::string& e : edges) {
        // Three forms for each value: the value in every argument, then behind the valid slot 0,
        // then behind slot 0 and a 1. An early refusal of the slot would otherwise hide what the
        // later arguments do. The seven values make 21 calls for each command.
        calls.push_back(id + ", " + e + ", " + e + ", " + e + ", " + e + ")");
        calls.push_back(id + ", 0, " + e + ", " + e + ", " + e + ")");
        calls.push_back(id + ", 0, 1, " + e + ", " + e + ")");
      }
      // The answers are not compared, and errors are expected. What one call leaves in the heroes,
      // such as an extreme level, is still there for the next.
      run(calls);
    }
  });
  EXPECT_TRUE(limited.passed()) << limited.how;
}

}  // namespace
