// The party's hero records on a game of four heroes, with the game's slice
// tree and a hero layer on the map as entering a map leaves them.
#include "game/party/party.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bitarray.h"
#include "gamedata/heroes.h"
#include "gamedata/heroservices.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/party/test_heroes.h"
#include "game/state/party_queries.h"
#include "game/state/tags.h"
#include "game/walkabouts/walkabout_contexts.h"
#include "game/world_seams.h"
#include "game/world_test_util.h"
#include "script/fibres.h"
#include "script/insertcodes.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

// The shared test heroes, with stat 2 at 5 throughout, a third element
// factor 3, hand points (1, 2) and (3, 4) and walkabout n. Hero 1's list 0
// learns attack 5 by level 1 (learn 1), attack 6 from an item (learn 0)
// and attack 7 at level 3 (learn 4).
struct Party : ::testing::Test {
  void SetUp() override {
    gen()[35] = 3;
    gen()[89] = 2;
    partytest::save_test_heroes([](HeroDefinition& h, int id) {
      h.stats_at_zero[2] = 5;
      h.stats_at_max[2] = 5;
      h.elements[2] = 3.0f;
      h.hand_a = {1, 2};
      h.hand_b = {3, 4};
      h.walkabout_pic = id;
      if (id == 1) {
        h.spell_lists[0][0] = {5, 1};
        h.spell_lists[0][1] = {6, 0};
        h.spell_lists[0][2] = {7, 4};
      }
    });
    build_tree();
    world.sink.clear();
  }
  static void build_tree() {
    game_slice_tree_setup();
    GameSliceTable& t = edit_game_slices();
    t.HeroLayer = NewSliceByType(slContainer, t.MapRoot, lookup::hero_layer);
  }
  void TearDown() override {
    for (int slot = 0; slot <= kLastPartySlot; ++slot) DeleteSlice(party()[slot].sl);
  }
  static std::vector<int> ids() {
    std::vector<int> v;
    for (int slot = 0; slot <= kLastPartySlot; ++slot) v.push_back(party()[slot].id);
    return v;
  }
  static int context_slot(int slot) {
    auto* c = party()[slot].sl ? dynamic_cast<HEROSLICECONTEXT*>(party()[slot].sl->Context) : nullptr;
    return c ? c->slot : -99;
  }
  struct Trigger {
    std::string type;
    int priority;
    std::vector<int> args;
    bool operator==(const Trigger&) const = default;
  };
  static std::vector<Trigger> triggers() {
    std::vector<Trigger> v;
    for (int i = 0; i < queued_fibre_count(); ++i) {
      const ScriptFibre& f = queued_fibre(i);
      v.push_back({f.trigger_type, f.priority, {f.arguments.begin(), f.arguments.begin() + f.argument_count}});
    }
    clear_trigger_queue();
    return v;
  }
  worldtest::WorldScope world;
};

TEST_F(Party, AJoiningHeroTakesItsDefinitionAtItsLevel) {
  addhero(1, 2, -1, false, false);
  const HeroState& h = party()[2];
  EXPECT_EQ(h.id, 1);
  EXPECT_EQ(h.name, "Hero 1");
  EXPECT_EQ(h.lev, 1);
  EXPECT_EQ(h.stats.base[0], stat_at_level(1, 11, 111));
  EXPECT_EQ(h.stats.cur[0], h.stats.max[0]);
  // The default weapon is item 1 (def_wep 2); learnt at level 1: learn 1
  // (level 0) yes, learn 0 never, learn 4 (level 3) not yet.
  EXPECT_EQ(h.equipment, (std::array<std::int32_t, 5>{1, -1, -1, -1, -1}));
  EXPECT_EQ(h.def_wep, 2);
  EXPECT_EQ(h.spell_lists[0][0], 5);
  EXPECT_EQ(h.spell_lists[0][1], 0);
  EXPECT_EQ(h.spell_lists[0][2], 0);
  // Two elements in this game: the third factor is not taken.
  EXPECT_FLOAT_EQ(h.elements[0], 0.5f);
  EXPECT_FLOAT_EQ(h.elements[1], 2.0f);
  EXPECT_FLOAT_EQ(h.elements[2], 0.0f);
  EXPECT_EQ(h.exp, 0);
  EXPECT_EQ(h.exp_next, 41);  // exp_for_level(2, 0.2)
  EXPECT_EQ(h.level_mp, (std::array<std::int32_t, 8>{2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(h.hand[0], (XYPair{1, 2}));
  EXPECT_EQ(h.hand[1], (XYPair{3, 4}));
  ASSERT_NE(h.sl, nullptr);
  EXPECT_EQ(h.sl->Parent, game_slices().HeroLayer);
  EXPECT_EQ(context_slot(2), 2);
  // Ranks skip the empty slots 0 and 1.
  EXPECT_EQ(hero_motion()[0].slot, 2);
  EXPECT_EQ(hero_motion()[0].walkabout, h.sl);
  EXPECT_EQ(hero_motion()[1].slot, -1);
  // Hero 0's weapon is item 0: def_wep 1.
  addhero(0, 0, 4, false, false);
  EXPECT_EQ(party()[0].def_wep, 1);
  EXPECT_EQ(party()[0].equipment[0], 0);
  EXPECT_EQ(party()[0].lev, 4);
  EXPECT_EQ(hero_motion()[0].slot, 0);
  EXPECT_EQ(hero_motion()[1].slot, 2);
  // Learn 1 is level 0; learn 4 is level 3.
  addhero(1, 5, 0, false, false);
  addhero(1, 6, 3, false, false);
  EXPECT_EQ(party()[5].spell_lists[0][0], 5);
  EXPECT_EQ(party()[5].spell_lists[0][2], 0);
  EXPECT_EQ(party()[6].spell_lists[0][2], 7);
  EXPECT_EQ(party()[6].spell_lists[0][1], 0);
  EXPECT_TRUE(world.sink.empty()) << world.sink.texts()[0];
}

// Hero 3's default level is -1: the active heroes' mean, halves to even.
TEST_F(Party, TheDefaultLevelIsThePartysMeanRoundedToEven) {
  struct Case {
    std::vector<int> levels;
    int expected;
  };
  const Case cases[] = {{{3, 4}, 4}, {{2, 3}, 2}, {{}, 0}, {{1, 2, 2}, 2}};
  for (const Case& c : cases) {
    for (int slot = 0; slot <= kLastPartySlot; ++slot) party()[slot].id = -1;
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
      party()[int(i)].id = 0;
      party()[int(i)].lev = c.levels[i];
    }
    // A reserve hero does not count.
    party()[9].id = 0;
    party()[9].lev = 40;
    EXPECT_EQ(average_party_level(), c.expected);
    addhero(3, 5, -1, false, false);
    EXPECT_EQ(party()[5].lev, c.expected);
    DeleteSlice(party()[5].sl);
  }
}

TEST_F(Party, AnUnknownHeroIsRefusedUnlessThePartyIsEmpty) {
  addhero(9, 0, -1, false, false);
  EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{"Can't add hero 9, no such hero!"}));
  EXPECT_EQ(party()[0].id, 0);
  world.sink.clear();
  addhero(9, 1, -1, false, false);
  EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{"Can't add hero 9, no such hero!"}));
  EXPECT_EQ(party()[1].id, -1);
  EXPECT_EQ(party_size(), 1);
}

TEST_F(Party, TheAddHeroScriptGetsSlotHeroAndLoading) {
  gen()[230] = 12;
  addhero(2, 3, -1, false, true);
  addhero(1, 6, -1, false, false);
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{"add hero", 100, {3, 2, 1}}, {"add hero", 100, {6, 1, 0}}}));
}

// The naming seam is asked only when asked for and the definition wants it.
TEST_F(Party, RenameOnAddAsksTheNamingSeam) {
  static std::vector<int> asked;
  asked.clear();
  WorldSeams s = world_seams();
  s.rename_hero = [](std::int32_t slot) {
    asked.push_back(slot);
    return false;
  };
  set_world_seams(s);
  HeroDefinition h(2);
  load_hero_definition(h, 2);
  set_hero_bit(h, 24, true);
  set_hero_bit(h, 25, true);
  save_hero_definition(h, 2);
  addhero(2, 0, -1, true, false);
  addhero(2, 1, -1, false, false);
  addhero(1, 2, -1, true, false);
  EXPECT_EQ(asked, (std::vector<int>{0}));
  EXPECT_EQ(party()[0].rename_on_status, -1);
  EXPECT_EQ(party()[2].rename_on_status, 0);
  EXPECT_EQ(party()[0].name, "Hero 2");
}

TEST_F(Party, DeletingTheLastActiveHeroBringsTheLowestReserveHeroForward) {
  gen()[231] = 13;
  addhero(0, 1, -1, false, false);
  addhero(1, 9, -1, false, false);
  addhero(2, 6, -1, false, false);
  clear_trigger_queue();
  deletehero(1, false);
  EXPECT_EQ(party()[1].name, "(deleted)");
  EXPECT_EQ(party()[1].sl, nullptr);
  EXPECT_EQ(party()[0].id, 2);
  EXPECT_EQ(party()[6].id, -1);
  EXPECT_EQ(context_slot(0), 0);
  // Slot 0 had no walkabout to take the place of: out of the tree until the
  // frame's update files it.
  EXPECT_EQ(party()[0].sl->Parent, nullptr);
  EXPECT_EQ(hero_motion()[0].slot, 0);
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{"delete hero", 100, {1, 0}}}));
  // A deleted slot is free again; an erase runs no script and moves nobody.
  EXPECT_EQ(first_free_party_slot(), 1);
  EXPECT_EQ(free_party_slot_count(), 39);
  deletehero(0, true);
  EXPECT_EQ(party()[9].id, 1);
  EXPECT_EQ(active_party_size(), 0);
  EXPECT_EQ(triggers(), std::vector<Trigger>{});
}

TEST_F(Party, SwappingExchangesRecordsAndKeepsEachWalkaboutsPlace) {
  gen()[232] = 14;
  addhero(0, 2, 3, false, false);
  addhero(1, 7, -1, false, false);
  Slice* active = party()[2].sl;
  Slice* reserve = party()[7].sl;
  const Slice* reserve_parent = reserve->Parent;
  clear_trigger_queue();
  swap_party_slots(2, 7);
  EXPECT_EQ(party()[2].id, 1);
  EXPECT_EQ(party()[7].id, 0);
  EXPECT_EQ(party()[7].lev, 3);
  EXPECT_EQ(party()[7].sl, active);
  EXPECT_EQ(active->Parent, reserve_parent);
  EXPECT_EQ(reserve->Parent, game_slices().HeroLayer);
  EXPECT_EQ(context_slot(7), 7);
  EXPECT_EQ(context_slot(2), 2);
  EXPECT_EQ(hero_motion()[0].walkabout, reserve);
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{"move hero", 100, {2, 7}}, {"move hero", 100, {7, 2}}}));
  // Into an empty slot: one script, for the slot now holding the hero.
  swap_party_slots(7, 30);
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{"move hero", 100, {30, 7}}}));
  swap_party_slots(30, 30);
  EXPECT_EQ(triggers(), std::vector<Trigger>{});
  EXPECT_EQ(party()[30].id, 0);
}

// A walkabout moved into a slot that had none waits out of the tree for the
// next frame; freeing the tree then must not leave it behind, nor any slot
// or rank pointing at a deleted walkabout.
TEST_F(Party, FreeingTheTreeTakesEveryWalkaboutWithIt) {
  struct Case {
    const char* name;
    void (*change)();
    int moved_to;
  };
  const Case cases[] = {
      {"the leader leaves and the last hero takes its slot",
       [] {
         deletehero(0, false);
         swap_party_slots(3, 0);
       },
       0},
      {"the last hero goes to the last reserve slot", [] { swap_party_slots(3, kLastPartySlot); }, kLastPartySlot},
  };
  for (const Case& c : cases) {
    reset_party();
    build_tree();
    for (int slot = 0; slot < kActivePartySlots; ++slot) addhero(slot, slot, -1, false, false);
    c.change();
    ASSERT_NE(party()[c.moved_to].sl, nullptr) << c.name;
    ASSERT_EQ(party()[c.moved_to].sl->Parent, nullptr) << c.name;
    free_game_slices();
    for (int slot = 0; slot <= kLastPartySlot; ++slot) EXPECT_EQ(party()[slot].sl, nullptr) << c.name << " slot " << slot;
    for (int rank = 0; rank < kActivePartySlots; ++rank)
      EXPECT_EQ(hero_motion()[rank].walkabout, nullptr) << c.name << " rank " << rank;
  }
}

TEST_F(Party, TheResetEmptiesEverySlotButKeepsWhatAJoinSetsAgain) {
  addhero(1, 0, -1, false, false);
  addhero(2, 12, -1, false, false);
  party()[12].portrait = {7, 3};
  party()[12].learnt_spells[0] = 5;
  ASSERT_NE(hero_motion()[0].walkabout, nullptr);
  reset_party();
  EXPECT_EQ(hero_motion()[0].slot, -1);
  EXPECT_EQ(hero_motion()[0].walkabout, nullptr);
  EXPECT_EQ(ids(), std::vector<int>(41, -1));
  for (int slot = 0; slot <= kLastPartySlot; ++slot) {
    EXPECT_EQ(party()[slot].name, "") << slot;
    EXPECT_EQ(party()[slot].equipment, (std::array<std::int32_t, 5>{-1, -1, -1, -1, -1})) << slot;
    EXPECT_EQ(party()[slot].sl, nullptr) << slot;
  }
  EXPECT_EQ(party()[12].stats.max[0], 0);
  EXPECT_EQ(party()[12].lev, 0);
  EXPECT_DOUBLE_EQ(party()[12].exp_mult, 0.2);
  EXPECT_EQ(party()[12].portrait.pic, 7);
  EXPECT_EQ(party()[12].learnt_spells[0], 5);
  EXPECT_TRUE(game_slices().HeroLayer->FirstChild == nullptr);
  // An empty party has no first slot: an engine bug.
  EXPECT_EQ(first_used_party_slot(), -1);
  EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{"Empty hero party! This should never happen"}));
}

// Item 0 adds 50 HP and -20 attack (item words 54-65).
TEST_F(Party, MaxStatsAddTheEquipmentAndObeyTheCaps) {
  install_party_hooks();
  SETBINSIZE(binITM, 480);
  std::vector<int> record(240, 0);
  record[54] = 50;
  record[56] = -20;
  saveitemdata(record, 0);
  HeroState& h = party()[4];
  h.id = 0;
  h.stats.base[0] = 100;
  h.stats.base[2] = 5;
  h.stats.cur[2] = -3;
  h.equipment = {0, -1, -1, -1, -1};
  recompute_hero_max_stats(4);
  EXPECT_EQ(h.stats.max[0], 150);
  EXPECT_EQ(h.stats.max[2], -15);
  gen()[65] = 120;  // the HP cap
  scripttest::set_general_bitset(43, true);
  recompute_hero_max_stats(4);
  EXPECT_EQ(h.stats.max[0], 120);
  EXPECT_EQ(h.stats.max[2], 0);
  EXPECT_EQ(h.stats.cur[2], 0);
  // Current values above the new max are left.
  EXPECT_EQ(h.stats.cur[0], 0);
  h.stats.cur[0] = 500;
  recompute_hero_max_stats(4);
  EXPECT_EQ(h.stats.cur[0], 500);
}

bool read_no_save(std::int32_t, SavedCodeValues&) { return false; }

TEST_F(Party, TheInstallKeepsTheInsertCodeSlotsItDoesNotFill) {
  InsertCodeHooks codes;
  codes.read_save = read_no_save;
  set_insert_code_hooks(codes);
  install_party_hooks();
  EXPECT_EQ(insert_code_hooks().read_save, &read_no_save);
  party()[0].id = 0;
  EXPECT_EQ(insert_code_hooks().party_hero_id(0), 0);
  // The reset takes out the party's slots only.
  reset_game_floor_state();
  EXPECT_EQ(insert_code_hooks().read_save, &read_no_save);
  EXPECT_EQ(insert_code_hooks().party_hero_id(0), -1);
}

// The loop adds with a name prompt; the insert codes and the equipment
// bonuses read the records.
TEST_F(Party, TheHooksAnswerFromTheRecords) {
  install_party_hooks();
  game_loop_hooks().addhero(0, 3, -1);
  EXPECT_EQ(party()[3].id, 0);
  party()[3].name = "Tester";
  EXPECT_EQ(insert_code_value('P', 3), "Tester");
  EXPECT_EQ(insert_code_value('C', 0), "Tester");
  EXPECT_EQ(insert_code_value('P', 2), "");
  SETBINSIZE(binITM, 480);
  std::vector<int> record(240, 0);
  record[54] = 50;
  saveitemdata(record, 0);
  std::array<std::int32_t, 12> bonus{};
  add_equipment_bonuses(3, bonus);
  EXPECT_EQ(bonus[0], 50);  // hero 0's default weapon is item 0
  bonus = {};
  party()[3].id = -1;
  add_equipment_bonuses(3, bonus);
  EXPECT_EQ(bonus[0], 0);
  // A new game's reset empties the party.
  party()[3].id = 0;
  install_game_hooks();
  game_loop_hooks().reset_game();
  EXPECT_EQ(ids(), std::vector<int>(41, -1));
}

}  // namespace
