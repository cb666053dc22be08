// Hero formations, the stat curve and display names.
#include "gamedata/heroservices.h"

#include <gtest/gtest.h>

#include "gamedata/gamedata_test_util.h"
#include "gamedata/heroes.h"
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
