// Spells of a party hero on a game of one hero whose lists hold: list 0
// attack 5 from items (learn 0) and attack 6 at level 3 (learn 4); list 2
// attack 5 from items again, and attack 8 at level 0 (learn 1).
#include "game/party/hero_spells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/world_test_util.h"
#include "gamedata/heroes.h"
#include "gamedata/session.h"
#include "storage/reload.h"

namespace {

struct HeroSpells : ::testing::Test {
  void SetUp() override {
    gen()[35] = 0;
    HeroDefinition d(0);
    d.spell_lists[0][0] = {5, 0};
    d.spell_lists[0][1] = {6, 4};
    d.spell_lists[2][7] = {5, 0};
    d.spell_lists[2][8] = {8, 1};
    save_hero_definition(d, 0);
    party()[1].id = 0;
    world.sink.clear();
  }
  static std::array<std::array<std::int32_t, 24>, 4>& lists() { return party()[1].spell_lists; }
  worldtest::WorldScope world;
};

TEST_F(HeroSpells, ASpellFromAnItemFillsEveryEmptyEntryThatTeachesIt) {
  lists()[2][7] = 9;  // taken by another spell: left alone
  EXPECT_TRUE(trylearn(1, 5));
  EXPECT_EQ(lists()[0][0], 5);
  EXPECT_EQ(lists()[2][7], 9);
  lists()[2][7] = 0;
  EXPECT_TRUE(trylearn(1, 5));
  EXPECT_EQ(lists()[2][7], 5);
  // Known everywhere now; a spell learnt by level is not taught by items.
  EXPECT_FALSE(trylearn(1, 5));
  EXPECT_FALSE(trylearn(1, 6));
  EXPECT_FALSE(trylearn(1, 0));
  EXPECT_EQ(lists()[0][1], 0);
  EXPECT_TRUE(world.sink.empty());
  EXPECT_FALSE(trylearn(2, 5));
  EXPECT_FALSE(trylearn(-1, 5));
  EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{"trylearn fail on empty party slot 2",
                                                          "trylearn fail on empty party slot -1"}));
}

// Only an empty entry whose place teaches the spell at exactly that learn
// level counts.
TEST_F(HeroSpells, ASpellCanBeLearntWhereAnEmptyEntryTeachesItAtThatLevel) {
  EXPECT_TRUE(can_learn_spell(1, 5, 0));
  EXPECT_TRUE(can_learn_spell(1, 6, 4));
  EXPECT_FALSE(can_learn_spell(1, 6, 0));
  EXPECT_FALSE(can_learn_spell(1, 8, 0));
  lists()[0][1] = 6;
  EXPECT_FALSE(can_learn_spell(1, 6, 4));
  lists()[0][0] = 9;
  EXPECT_TRUE(can_learn_spell(1, 5, 0));  // list 2 still teaches it
  lists()[2][7] = 5;
  EXPECT_FALSE(can_learn_spell(1, 5, 0));
  // Spell 0 would match every empty place of the definition.
  EXPECT_FALSE(can_learn_spell(1, 0, 0));
  EXPECT_FALSE(can_learn_spell(2, 5, 0));
  EXPECT_FALSE(can_learn_spell(-1, 5, 0));
  EXPECT_TRUE(world.sink.empty());
}

TEST_F(HeroSpells, TheListsFollowTheLevelAndForgettingTakesBackWhatIsNotYetDue) {
  party()[1].lev = 3;
  party()[1].learnt_spells = {0, 0, 0, 0, 0, 0x8000};
  updateherospells(1, false);
  EXPECT_EQ(lists()[0][1], 6);
  EXPECT_EQ(lists()[2][8], 8);
  EXPECT_EQ(lists()[0][0], 0);  // items only
  // Bits list x 24 + entry: 1 and 56 (word 3, bit 8).
  EXPECT_EQ(party()[1].learnt_spells, (std::array<std::int32_t, 6>{2, 0, 0, 1 << 8, 0, 0}));
  updateherospells(1, false);
  EXPECT_EQ(party()[1].learnt_spells, (std::array<std::int32_t, 6>{}));
  party()[1].lev = 2;
  updateherospells(1, false);
  EXPECT_EQ(lists()[0][1], 6);
  updateherospells(1, true);
  EXPECT_EQ(lists()[0][1], 0);
  EXPECT_EQ(lists()[2][8], 8);
}

}  // namespace

namespace {

// Hero 0's battle menus as a new definition makes them (lists 0-3 each
// shown), with list 3 named and of the kind given, list 2 of kind 1 but
// unnamed, a stray "foo" child and an entry for a list 9.
void lmp_hero(int list3_kind, const std::string& list3_name) {
  HeroDefinition d(0);
  d.list_types[2] = 1;
  d.list_types[3] = list3_kind;
  d.list_names[3] = list3_name;
  RELOAD::ReloadNode* menus = RELOAD::ChildByName(d.node, "battle_menus");
  RELOAD::AppendChildNode(menus, "foo");
  RELOAD::SetChildInteger(RELOAD::SetChildNull(RELOAD::AppendChildNode(menus, "menu"), "kind"), "spells", 9);
  save_hero_definition(d, 0);
}

}  // namespace

TEST_F(HeroSpells, LevelMpIsUsedByANamedListOfKindOneThatTheMenusShow) {
  struct Case {
    int kind;
    std::string name;
    bool uses;
  } cases[] = {{1, "Runes", true}, {0, "Runes", false}, {1, "", false}, {2, "Runes", false}};
  for (const Case& c : cases) {
    lmp_hero(c.kind, c.name);
    world.sink.clear();
    EXPECT_EQ(hero_uses_lmp(1), c.uses) << c.kind << " " << c.name;
    // The walk stops at the first list that uses level MP, before the stray.
    const std::vector<std::string> stray = {"menustuf:1950, in hero_uses_lmp: unexpected node hero_node:/battle_menus/foo"};
    EXPECT_EQ(world.sink.texts(), c.uses ? std::vector<std::string>{} : stray) << c.kind;
  }
  world.sink.clear();
  EXPECT_FALSE(hero_uses_lmp(2));
  EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{"hero_uses_lmp: empty hero slot 2"}));
}
