// Hero formations, the stat curve and display names.
#include "gamedata/heroservices.h"

#include <gtest/gtest.h>

#include "gamedata/gamedata_test_util.h"
#include "gamedata/heroes.h"
#include "gamedata/maplumps.h"
#include "gamedata/npcs.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

TEST(HeroFormation, FileSlotsOverTheBuiltInOnes) {
  gdtest::GameScope scope;
  HeroFormation f;
  load_hero_formation(f, 0);
  EXPECT_EQ(f[2].marker, 2);
  EXPECT_EQ(f[2].x, 32);
  EXPECT_EQ(f[2].y, 80);
  EXPECT_TRUE(scope.sink.empty());

  ReloadDocument* doc = CreateDocument();
  ReloadNode* root = CREATENODE(doc, "heroforms");
  SETROOTNODE(doc, root);
  ReloadNode* form = AppendChildInteger(root, "form", 1);
  for (int s : {0, 1, 3, 4}) {
    ReloadNode* stance = AppendChildInteger(AppendChildInteger(form, "slot", s), "stance", 0);
    SetChildInteger(stance, "x", 100 + s);
    if (s != 1) SetChildInteger(stance, "y", 200 + s);
  }
  AppendChildInteger(AppendChildInteger(form, "slot", 2), "stance", 1);
  SerializeBin(scope.file("heroform.reld"), doc);
  FreeDocument(doc);
  load_hero_formation(f, 1);
  EXPECT_EQ(f[0].marker, -1);
  EXPECT_EQ(f[0].x, 100);
  EXPECT_EQ(f[1].y, 60);  // y kept where the stance has none
  EXPECT_EQ(f[2].marker, 2);
  EXPECT_EQ(f[2].x, 32);
  EXPECT_EQ(f[2].y, 80);
  EXPECT_EQ(f[3].y, 203);
  EXPECT_EQ(scope.sink.texts(), (std::vector<std::string>{"form 1 slot 4 is invalid",
                                                          "form 1 slot 2 nonzero stance is not allowed (1)"}));
  scope.sink.clear();
  ASSERT_TRUE(testkit::write_file(scope.file("heroform.reld"), testkit::bytes_of("not a document")));
  load_hero_formation(f, 1);
  EXPECT_EQ(f[0].x, 16);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::LogOnly, "heroform.reld could not be openend, return defaults"));
}

TEST(HeroServices, StatCurveAndNames) {
  gdtest::GameScope scope;
  EXPECT_EQ(stat_at_level(0, 10, 500), 10);
  EXPECT_EQ(stat_at_level(99, 10, 500), 500);
  EXPECT_EQ(stat_at_level(-1, 10, 500), 0);
  EXPECT_EQ(get_hero_name(3, true), "Hero 3");
  EXPECT_EQ(get_hero_name(3, false), "");
  EXPECT_EQ(get_hero_name(-2, true), "Hero -2");
  HeroDefinition hero;
  hero.name = "Dee";
  hero.hand_b = {4, 9};
  save_hero_definition(hero, 3);
  EXPECT_EQ(get_hero_name(3, true), "Dee");
  EXPECT_EQ(hero_definition_pair(3, 1).y, 9);
}

}  // namespace

namespace {

TEST(GuessDefaultPals, HeroesThenNPCsForWalkaboutsAndNothingForOtherTypes) {
  gdtest::GameScope scope;
  gen()[35] = 0;
  gen()[0] = 0;
  SETBINSIZE(binN, 38);
  HeroDefinition hero;
  hero.name = "Eve";
  hero.battle_pic = 3, hero.battle_pal = 9;
  hero.walkabout_pic = 2, hero.walkabout_pal = 5;
  save_hero_definition(hero, 0);
  NPCDefinitionPool pool(2);
  SetNPCD(pool[0], npcdPicture, 2);
  SetNPCD(pool[0], npcdPalette, 7);
  SetNPCD(pool[1], npcdPicture, 40);  // past the table: passed over
  SAVENPCD(maplumpname(0, "n"), pool);
  install_gamedata_hooks();
  BoundedArray<std::int32_t> table(0, 10);
  gamedata_hooks().guessdefaultpals(0, table);
  EXPECT_EQ(table[3], 9);
  gamedata_hooks().guessdefaultpals(4, table);
  EXPECT_EQ(table[2], 7);  // the NPC's pair comes after the hero's
  EXPECT_EQ(table[3], 0);
  table[1] = 4;
  gamedata_hooks().guessdefaultpals(7, table);
  for (std::int32_t v : table.items()) EXPECT_EQ(v, 0);
}

}  // namespace
