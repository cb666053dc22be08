// Hero formations, the stat curve and display names.
#include "gamedata/heroservices.h"

#include <gtest/gtest.h>

#include "gamedata/gamedata_test_util.h"
#include "gamedata/heroes.h"
#include "gamedata/maplumps.h"
#include "gamedata/npcs.h"
#include "gamedata/recordfiles.h"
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
  // Slot 1 gets no y, to show that a stance overrides just the values it has: its y stays at the
  // built-in 60. Slot 4 is past the last slot and is reported.
  for (int s : {0, 1, 3, 4}) {
    ReloadNode* stance = AppendChildInteger(AppendChildInteger(form, "slot", s), "stance", 0);
    SetChildInteger(stance, "x", 100 + s);
    if (s != 1) SetChildInteger(stance, "y", 200 + s);
  }
  // Slot 2 has a stance numbered 1, which is refused, so the slot keeps its built-in marker, x and
  // y. Slot 0, taken from the file, has marker -1 instead.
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
  // Far past the top level the curve stays at the ends of a stat's range.
  EXPECT_EQ(stat_at_level(INT32_MAX, 10, 500), INT32_MAX);
  // The curve falls from 500 to 10 here. A straight line would have reached about -4.9 million at
  // this level, so hitting the lower end shows that the curve steepens as the level grows.
  EXPECT_EQ(stat_at_level(1000000, 500, 10), INT32_MIN);
  EXPECT_EQ(stat_at_level(INT32_MAX, 7, 7), 7);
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

// The table is indexed by picture and holds palettes. Type 0 takes hero battle pictures (3 gives
// 9); type 4 takes hero walkabouts and then NPCs, so picture 2 goes from 5 to 7. table[3] falling
// back to 0 shows that the second call clears what the first one left.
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

namespace {

// A game with enemies, items and attacks written straight as their lumps'
// words, each record a list of (word, value) settings.
using Words = std::vector<std::pair<int, int>>;

// The record sizes set here are in bytes, twice the word counts passed to write(): 744 for 372
// words, 480 for 240, 616 for 308.
struct RecordGame : gdtest::GameScope {
  RecordGame() {
    gen()[89] = 10;
    SETBINSIZE(binDT1, 744);
    SETBINSIZE(binITM, 480);
    SETBINSIZE(binATTACK, 616);
    for (int bit : {4, 17, 18, 29}) setfixbit(bit, 1);
  }
  // Starts a record as words_each zeroes and sets the listed words, so a word's place must be
  // below words_each and a later setting of the same word wins. The return type has to be void for
  // ASSERT_TRUE, which returns from the function on failure.
  void write(const std::string& name, int words_each, const std::vector<Words>& records) {
    std::vector<int> all;
    for (const Words& r : records) {
      std::vector<int> w(std::size_t(words_each), 0);
      for (auto [at, v] : r) w[std::size_t(at)] = v;
      all.insert(all.end(), w.begin(), w.end());
    }
    ASSERT_TRUE(testkit::write_file(file(name), gdtest::words(all)));
  }
  void write_game() {
    // Enemies: picture, palette and picture size in words 53-55.
    write("t.dt1", 372, {{{53, 2}, {54, 6}, {55, 0}}, {{53, 2}, {54, 8}, {55, 1}}, {{53, 4}, {54, -1}, {55, 0}},
                         {{53, 2}, {54, 3}, {55, 2}}, {{53, 11}, {54, 5}, {55, 0}}});
    // The highest enemy number, one below the five records written; words 82 and 34 do the same
    // for items and attacks.
    gen()[36] = 4;
    // Items: the old single slot word 49 (1: weapon) or the slot bits of
    // word 239 (bit 0 the weapon, top bit: already converted).
    write("t.itm", 240, {{{49, 1}, {52, 1}, {53, 5}}, {{239, 0x8002}, {52, 3}, {53, 7}},
                         {{239, 0x8005}, {52, 1}, {53, 9}}, {{49, 2}, {52, 6}, {53, 2}}});
    gen()[82] = 3;
    // Attacks: picture and palette in words 0 and 1.
    write("t.dt6", 40, {{{0, 7}, {1, 2}}, {{0, 0}, {1, 4}}, {{0, 7}, {1, -1}}});
    write("attack.bin", 308, {{}, {}, {}});
    gen()[34] = 2;
  }
};

struct GuessCase {
  std::int32_t sprite_type;
  std::vector<std::pair<std::int32_t, std::int32_t>> entries;  // the entries not 0
};

class GuessFromRecords : public testing::TestWithParam<GuessCase> {};

TEST_P(GuessFromRecords, EachTypeTakesItsOwnRecordsAndTheLastPairWins) {
  RecordGame game;
  game.write_game();
  BoundedArray<std::int32_t> table(0, 10);
  // No case expects anything at 5, so this shows the table is cleared first.
  table[5] = 99;
  guessdefaultpals(GetParam().sprite_type, table);
  std::vector<std::int32_t> want(11, 0);
  for (auto [at, v] : GetParam().entries) want[std::size_t(at)] = v;
  EXPECT_EQ(std::vector<std::int32_t>(table.items().begin(), table.items().end()), want);
}

// Type 5 takes items whose slot is the weapon: item 0 (old slot 1) gives picture 1 palette 5, then
// item 2 (0x8005, bit 0 set) replaces it with 9. Items 1 and 3 are no weapons. Types 1 to 3 pick
// enemies by picture size 0 to 2, and enemy 4's picture 11 lies past the table.
INSTANTIATE_TEST_SUITE_P(
    Types, GuessFromRecords,
    testing::Values(GuessCase{1, {{2, 6}, {4, -1}}}, GuessCase{2, {{2, 8}}}, GuessCase{3, {{2, 3}}},
                    GuessCase{5, {{1, 9}}}, GuessCase{6, {{0, 4}, {7, -1}}}),
    [](const testing::TestParamInfo<GuessCase>& param) { return "Type" + std::to_string(param.param.sprite_type); });

std::int32_t g_asked_slot = -1;

TEST(EquipmentBonuses, SumTheStatWordsOfEveryEquippedItem) {
  RecordGame game;
  Words bow, ring;
  for (int s = 0; s < 12; ++s) bow.push_back({54 + s, s + 1}), ring.push_back({54 + s, 100 * (s + 1)});
  // Sets word 65 a second time, so the ring's 1200 becomes -3 and the last stat comes to 12 - 3 -
  // 3 = 6.
  ring.push_back({65, -3});
  game.write("t.itm", 240, {{}, bow, ring});
  gen()[82] = 2;
  std::array<std::int32_t, 12> stats;
  stats.fill(5);
  // The 5s turn to 0: the function overwrites stats rather than adding to them.
  add_equipment_bonuses(0, stats);  // nothing equipped by default
  EXPECT_EQ(stats, (std::array<std::int32_t, 12>{}));

  set_party_equipment_hooks(PartyEquipmentHooks{
      .hero_equipment = [](std::int32_t hero_slot, std::array<std::int32_t, kEquipmentSlots>& items) {
        g_asked_slot = hero_slot;
        // -1 marks an empty slot. The ring is worn twice and counts twice, so stat 0 is 1 + 100 +
        // 100 = 201.
        items = {1, -1, 2, -1, 2};
      }});
  add_equipment_bonuses(3, stats);
  EXPECT_EQ(g_asked_slot, 3);
  for (int s = 0; s < 11; ++s) EXPECT_EQ(stats[std::size_t(s)], (s + 1) + 2 * 100 * (s + 1)) << s;
  EXPECT_EQ(stats[11], 12 - 6);
  EXPECT_TRUE(game.sink.empty());
}

}  // namespace
