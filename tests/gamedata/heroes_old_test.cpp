// The old hero records: reading the builder's records field by field and
// writing them back, the name-length and element-count cases on hand-made
// records, and the fallback of hero definitions on them.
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
  // The 301 words fill 602 bytes; up to 64 floats follow and fill the remaining 256 bytes. Because
  // a word's value gives away its index, a field read from the wrong place shows which word it
  // came from.
  std::vector<int> words(301);
  for (int w = 0; w < 301; ++w) words[std::size_t(w)] = w + 1000;
  words[0] = name_length;
  // All 16 letters are stored whatever the length says, so a reader that ignores the length word
  // returns too many.
  for (int i = 1; i <= 16; ++i) words[std::size_t(i)] = 'a' + i - 1;
  // The four list names start at words 243, 254, 265 and 276: a length of 2, then ten equal
  // letters, "k" for the first list up to "n" for the last.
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

// Three elements are in use, so the fourth float, 9.0, must be passed over and its place hold 1.0.
// The length 20 is cut to the 16 characters that the field holds.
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
    // Record 0 is there to push the tested one to byte 858, so a reader that ignores the hero id
    // gets an empty name.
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
    // Word 47 + 2 * (24 * 3 + 23) + 1 = 238, the last word of the spell lists.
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
  // Hero 3 lies past the two records of the lump. The sink must hold this one line, so the loads
  // above logged nothing.
  HeroDefinition out;
  load_hero_from_old_dt0(game_lump("dt0"), out, 3);
  EXPECT_EQ(scope.sink.texts(), std::vector<std::string>{"load_hero_from_old_dt0: out of bounds record 3"});
}

// Only the 8 elements in use are written from the hero; places 8 to 63 become 1.0, although the
// hero holds other values there.
TEST(OldHeroRecords, WrittenBackWithElementsFilledToSixtyFour) {
  gdtest::GameScope scope;
  SETBINSIZE(binDT0, 858);
  gen()[35] = 1;
  gen()[89] = 8;
  testkit::Bytes lump = record(3, {});
  // Two equal records: the save goes to the second, and the first must come back untouched.
  lump.insert(lump.end(), lump.begin(), lump.end());
  ASSERT_TRUE(testkit::write_file(game_lump("dt0"), lump));
  HeroDefinition hero;
  load_hero_from_old_dt0(game_lump("dt0"), hero, 1);
  for (int e = 0; e < 64; ++e) hero.elements[std::size_t(e)] = 0.25f * float(e);
  // Saving reports possible corruption while this bit is 0, as the end of the test shows.
  setfixbit(15, 1);
  save_hero_to_old_dt0(game_lump("dt0"), hero, 1);
  EXPECT_TRUE(scope.sink.empty());
  testkit::Bytes back = testkit::read_file(game_lump("dt0"));
  ASSERT_EQ(back.size(), 2 * 858u);
  testkit::Bytes expected = lump;
  // Characters past a text's length are written as 0.
  auto clear_word = [&expected](int w) { expected[std::size_t(858 + 2 * w)] = 0; };
  // The name has length 3, so words 1 to 3 stay and 4 to 16 are cleared; the list names have
  // length 2 and keep two letters. Clearing the low byte is enough, as the letters leave the high
  // byte 0.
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

// The upgrade keeps a lump's bytes in memory and replaces it whole: the
// image must come out as the file written in place does, grown with zeros
// past its end and made when missing.
TEST(OldHeroRecords, AnImageGetsTheBytesOfTheFileWrittenInPlace) {
  gdtest::GameScope scope;
  SETBINSIZE(binDT0, 858);
  // Lets hero 3 be saved although the longest lump here has only two records.
  gen()[35] = 3;
  gen()[89] = 8;
  setfixbit(15, 1);
  testkit::Bytes two = record(3, {0.5f, 2.0f});
  two.insert(two.end(), two.begin(), two.end());
  HeroDefinition hero;
  hero.name = "Ida";
  hero.portrait_pal = -1;
  hero.elements[2] = 0.25f;
  const std::string lump = game_lump("dt0");
  // No bytes stands for a missing file, 100 bytes end inside record 0, and the full length holds
  // two records. Writing hero 3 into any of them must grow the lump to 4 * 858 = 3432 bytes, with
  // zeros in the gap.
  for (std::size_t length : {std::size_t(0), std::size_t(100), two.size()}) {
    for (int id : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(length) + " bytes, hero " + std::to_string(id));
      testkit::Bytes image(two.begin(), two.begin() + std::ptrdiff_t(length));
      // Clears away what the case before saved; with length 0 the file stays missing and the save
      // has to make it.
      delete_file_if_present(lump);
      if (length) {
        ASSERT_TRUE(testkit::write_file(lump, image));
      }
      save_hero_to_old_dt0(lump, hero, id);
      put_hero_to_old_dt0(image, hero, id, true);
      EXPECT_EQ(image, testkit::read_file(lump));
    }
  }
  EXPECT_TRUE(scope.sink.empty());
  testkit::Bytes image;
  // The last argument does for an image what fix bit 15 does for a file: false brings the same
  // message. The sink was checked just before, so the message comes from this call.
  put_hero_to_old_dt0(image, hero, 0, false);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::BugScreen,
                             "possible corruption: tried to save hero data with fixHeroElementals=0"));
}

// The builder's record words, parsed from its dump ("record N: [w, w, ...]").
std::vector<int> builder_record(const std::string& lump, int hero) {
  // Gives the words in order, or an empty list if the dump has no such record. Callers check the
  // size before they index it.
  testkit::ToolResult r = testkit::run_tool(
      {"python3", testkit::test_source_dir() + "/gamedata/testgame.py", "dump", lump});
  std::string head = "record " + std::to_string(hero) + ": [";
  std::size_t at = r.out.find(head);
  std::vector<int> words;
  if (at == std::string::npos) return words;
  std::size_t end = r.out.find(']', at);
  std::string list = r.out.substr(at + head.size(), end - at - head.size());
  // stoi skips the space after a comma. At the last number find gives npos, so substr runs to the
  // end of the list and the loop stops.
  for (std::size_t pos = 0; pos < list.size();) {
    std::size_t comma = list.find(',', pos);
    words.push_back(std::stoi(list.substr(pos, comma - pos)));
    pos = comma == std::string::npos ? list.size() : comma + 1;
  }
  return words;
}

// A float lies in two words, the low half first: 1.0f is 0x3F800000, thus 0 and then 0x3F80. The
// masks keep the sign bits of a negative word out of the other half.
float word_float(const std::vector<int>& w, int at) {
  return std::bit_cast<float>(std::uint32_t(w[std::size_t(at)] & 0xFFFF) |
                              (std::uint32_t(w[std::size_t(at + 1)] & 0xFFFF) << 16));
}

// The word at "at" is the length and the characters follow, one to a word; a length above max is
// cut to it.
std::string word_text(const std::vector<int>& w, int at, int max) {
  std::string text;
  for (int i = 0; i < std::min(w[std::size_t(at)], max); ++i) text += char(w[std::size_t(at + 1 + i)] & 0xFF);
  return text;
}

// Builds a real game with the test builder before a test. A failed build stops the test in SetUp
// with the builder's output as the message. The options are a member so that a derived fixture can
// add to them before the build.
class BuiltOldHeroes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(gdtest::build_and_open_game(scope.file("g"), options), ""); }
  gdtest::GameScope scope;
  std::vector<std::string> options = gdtest::kOneMapTwoHeroes;
};

// Compares the loader with the builder's own dump, so the two must agree on the place of the
// fields. A record is 429 words: 301 for the fields and 2 * 64 for the elements.
TEST_F(BuiltOldHeroes, EveryFieldIsItsWordOfTheBuildersRecord) {
  for (int h : {0, 1}) {
    std::vector<int> w = builder_record(game_lump("dt0"), h);
    ASSERT_EQ(w.size(), 429u);
    HeroDefinition hero;
    load_hero_from_old_dt0(game_lump("dt0"), hero, h);
    EXPECT_EQ(hero.name, word_text(w, 0, 16));
    EXPECT_EQ(hero.name, h ? "Tester1" : "Tester");
    std::vector<int> fields = {hero.battle_pic, hero.battle_pal, hero.walkabout_pic, hero.walkabout_pal,
                               hero.default_level, hero.default_weapon};
    EXPECT_EQ(fields, std::vector<int>(w.begin() + 17, w.begin() + 23));
    // The two values of a stat are neighbours: stat 0 has words 23 and 24, stat 11 has 45 and 46.
    for (int s = 0; s < 12; ++s) {
      EXPECT_EQ(hero.stats_at_zero[std::size_t(s)], w[std::size_t(23 + 2 * s)]) << s;
      EXPECT_EQ(hero.stats_at_max[std::size_t(s)], w[std::size_t(24 + 2 * s)]) << s;
    }
    for (int l = 0; l < 4; ++l) {
      for (int k = 0; k < 24; ++k) {
        // Lists of 24 pairs follow one another from word 47, attack before learn: list 1 starts at
        // 47 + 48 = 95.
        std::size_t at = std::size_t(47 + 2 * (24 * l + k));
        EXPECT_EQ(hero.spell_lists[std::size_t(l)][std::size_t(k)].attack, w[at]) << l << "/" << k;
        EXPECT_EQ(hero.spell_lists[std::size_t(l)][std::size_t(k)].learn, w[at + 1]) << l << "/" << k;
      }
      EXPECT_EQ(hero.list_names[std::size_t(l)], word_text(w, 243 + 11 * l, 10));
      EXPECT_EQ(hero.list_types[std::size_t(l)], w[std::size_t(288 + l)]);
    }
    fields = {hero.portrait_pic, hero.bits[0], hero.bits[1], hero.bits[2]};
    EXPECT_EQ(fields, std::vector<int>(w.begin() + 239, w.begin() + 243));
    fields = {hero.portrait_pal, hero.have_hero_tag, hero.is_alive_tag, hero.is_leader_tag, hero.is_active_tag,
              hero.maxlen, hero.hand_a.x, hero.hand_a.y, hero.hand_b.x, hero.hand_b.y};
    // The portrait palette stands alone at word 287, between the list names and the four list
    // types; the other nine fields are words 292 to 300.
    std::vector<int> expected = {w[287]};
    expected.insert(expected.end(), w.begin() + 292, w.begin() + 301);
    EXPECT_EQ(fields, expected);
    // The builder's game has 16 elements; the rest stay 1.0.
    for (int e = 0; e < 64; ++e)
      EXPECT_EQ(hero.elements[std::size_t(e)], e < gen()[89] ? word_float(w, 301 + 2 * e) : 1.0f) << e;
  }
}

// Loading and saving without a change must give the same bytes, which also covers the padding of
// the texts and the elements not in use.
TEST_F(BuiltOldHeroes, ARecordWrittenBackIsTheBuildersOwn) {
  testkit::Bytes built = testkit::read_file(game_lump("dt0"));
  HeroDefinition hero;
  load_hero_from_old_dt0(game_lump("dt0"), hero, 1);
  save_hero_to_old_dt0(game_lump("dt0"), hero, 1);
  EXPECT_TRUE(scope.sink.empty());
  EXPECT_EQ(testkit::read_file(game_lump("dt0")), built);
}

// The option has to be added before the base SetUp runs, because that is where the game is built.
class BuiltWithoutHeroesReld : public BuiltOldHeroes {
 protected:
  void SetUp() override {
    options.insert(options.end(), {"--omit", "heroes.reld"});
    BuiltOldHeroes::SetUp();
  }
};

// With heroes.reld left out of the game, the definition has to come from the dt0 record; words 19
// and 300 check a field near its start and the last one before the elements.
TEST_F(BuiltWithoutHeroesReld, HeroDefinitionsFallBackOnThem) {
  install_gamedata_hooks();
  std::vector<int> w = builder_record(game_lump("dt0"), 1);
  ASSERT_FALSE(w.empty());
  HeroDefinition hero;
  load_hero_definition(hero, 1);
  EXPECT_EQ(hero.name, "Tester1");
  EXPECT_EQ(hero.walkabout_pic, w[19]);
  EXPECT_EQ(hero.hand_b.y, w[300]);
}

}  // namespace
