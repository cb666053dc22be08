// The old hero records: reading a hand-made record word by word, writing
// one back, and their element floats.
#include "gamedata/heroes_old.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "gamedata/gamedata_test_util.h"
#include "gamedata/heroes.h"
#include "storage/reload.h"

namespace {

// A record of 858 bytes whose word w is w + 1000 except where set.
testkit::Bytes record(int name_length, const std::vector<float>& elements) {
  std::vector<int> words(301);
  for (int w = 0; w < 301; ++w) words[std::size_t(w)] = w + 1000;
  words[0] = name_length;
  for (int i = 1; i <= 16; ++i) words[std::size_t(i)] = 'a' + i - 1;
  for (int k = 0; k < 4; ++k) {
    words[std::size_t(243 + 11 * k)] = 2;
    for (int i = 1; i <= 10; ++i) words[std::size_t(243 + 11 * k + i)] = 'k' + k;
  }
  testkit::Bytes b = gdtest::words(words);
  b.resize(602, 0);
  for (float f : elements) testkit::put_le32(b, std::bit_cast<std::uint32_t>(f));
  b.resize(858, 0);
  return b;
}

TEST(OldHeroRecords, ReadWordByWord) {
  gdtest::GameScope scope;
  SETBINSIZE(binDT0, 858);
  gen()[35] = 2;
  gen()[89] = 3;
  struct Case {
    int length;
    const char* name;
  } cases[] = {{20, "abcdefghijklmnop"}, {3, "abc"}};
  for (const Case& c : cases) {
    testkit::Bytes lump = record(0, {});
    testkit::Bytes rec = record(c.length, {0.5f, 2.0f, 3.0f, 9.0f});
    lump.insert(lump.end(), rec.begin(), rec.end());
    ASSERT_TRUE(testkit::write_file(game_lump("dt0"), lump));
    HeroDefinition hero;
    load_hero_from_old_dt0(game_lump("dt0"), hero, 1);
    EXPECT_EQ(hero.name, c.name);
    EXPECT_EQ(hero.battle_pic, 1017);  // 17 words passed whatever the length
    EXPECT_EQ(hero.walkabout_pal, 1020);
    EXPECT_EQ(hero.stats_at_zero[0], 1023);
    EXPECT_EQ(hero.stats_at_max[11], 1046);
    EXPECT_EQ(hero.spell_lists[3][23].learn, 1238);
    EXPECT_EQ(hero.portrait_pic, 1239);
    EXPECT_EQ(hero.bits[2], 1242);
    EXPECT_EQ(hero.list_names[3], "nn");
    EXPECT_EQ(hero.portrait_pal, 1287);
    EXPECT_EQ(hero.is_active_tag, 1295);
    EXPECT_EQ(hero.hand_b.y, 1300);
    EXPECT_EQ(hero.elements[1], 2.0f);
    EXPECT_EQ(hero.elements[3], 1.0f);  // past the elements in use
    EXPECT_NE(RELOAD::ChildByName(hero.node, "battle_menus"), nullptr);
  }
  HeroDefinition out;
  load_hero_from_old_dt0(game_lump("dt0"), out, 3);
  EXPECT_EQ(scope.sink.texts(), std::vector<std::string>{"load_hero_from_old_dt0: out of bounds record 3"});
}

TEST(OldHeroRecords, WrittenBackWithElementsFilledToSixtyFour) {
  gdtest::GameScope scope;
  SETBINSIZE(binDT0, 858);
  gen()[35] = 1;
  gen()[89] = 8;
  testkit::Bytes lump = record(3, {});
  lump.insert(lump.end(), lump.begin(), lump.end());
  ASSERT_TRUE(testkit::write_file(game_lump("dt0"), lump));
  HeroDefinition hero;
  load_hero_from_old_dt0(game_lump("dt0"), hero, 1);
  for (int e = 0; e < 64; ++e) hero.elements[std::size_t(e)] = 0.25f * float(e);
  setfixbit(15, 1);
  save_hero_to_old_dt0(game_lump("dt0"), hero, 1);
  EXPECT_TRUE(scope.sink.empty());
  testkit::Bytes back = testkit::read_file(game_lump("dt0"));
  ASSERT_EQ(back.size(), 2 * 858u);
  testkit::Bytes expected = lump;
  // Characters past a text's length are written as 0.
  auto clear_word = [&expected](int w) { expected[std::size_t(858 + 2 * w)] = 0; };
  for (int w = 4; w <= 16; ++w) clear_word(w);
  for (int k = 0; k < 4; ++k)
    for (int i = 3; i <= 10; ++i) clear_word(243 + 11 * k + i);
  for (int e = 0; e < 64; ++e) {
    std::uint32_t v = std::bit_cast<std::uint32_t>(e < 8 ? 0.25f * float(e) : 1.0f);
    std::memcpy(&expected[std::size_t(858 + 602 + 4 * e)], &v, 4);
  }
  EXPECT_EQ(back, expected);

  setfixbit(15, 0);
  save_hero_to_old_dt0(game_lump("dt0"), hero, 1);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::BugScreen,
                             "possible corruption: tried to save hero data with fixHeroElementals=0"));
}

TEST(OldHeroRecords, HeroDefinitionsFallBackOnThem) {
  gdtest::GameScope scope;
  SETBINSIZE(binDT0, 858);
  install_gamedata_hooks();
  gen()[35] = 0;
  ASSERT_TRUE(testkit::write_file(game_lump("dt0"), record(3, {})));
  HeroDefinition hero;
  load_hero_definition(hero, 0);
  EXPECT_EQ(hero.name, "abc");
}

}  // namespace
