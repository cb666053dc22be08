/*
 * Checks how an attack record split over two files becomes an AttackData, and that its accessors
 * read the right words and bits. The tests build a record as a vector of 348 words; the fixture
 * cuts it in two and writes raw bytes, so the loader is checked without help from the saver. The
 * fixture's settings steer the loader, so a test that wants older data has to change them before
 * it loads. The last test goes the other way: it saves a record and has a separate script read the
 * files.
 */
#include "gamedata/attacks.h"

#include <gtest/gtest.h>

#include <functional>

#include "gamedata/gamedata_test_util.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"

namespace {

constexpr int kWords = 348;

struct AttackGame : gdtest::GameScope {
  AttackGame() {
    // Twenty elements: the loader fills entries 0 to 19 of elemental_fail_conditions and leaves
    // later ones alone.
    gen()[89] = 20;
    // In bytes: 308 words of two bytes, the part of a record that follows its first 40 words.
    SETBINSIZE(binATTACK, 616);
    // With both fix bits set the loader takes the newer layout; clearing them makes it ignore some
    // words and use defaults instead.
    setfixbit(17, 1);
    setfixbit(29, 1);
  }
  // Attack id 1 (attack 0 all zero), written straight as the two files'
  // bytes.
  void write_attack(std::vector<int> w) {
    w.resize(kWords, 0);
    // Each vector starts with attack 0's zeros and attack 1 is appended, so attack 1 begins 80
    // bytes into t.dt6 and 616 bytes into attack.bin.
    std::vector<int> dt6(40, 0), bin(308, 0);
    dt6.insert(dt6.end(), w.begin(), w.begin() + 40);
    bin.insert(bin.end(), w.begin() + 40, w.end());
    ASSERT_TRUE(testkit::write_file(file("t.dt6"), gdtest::words(dt6)));
    ASSERT_TRUE(testkit::write_file(file("attack.bin"), gdtest::words(bin)));
  }
  AttackData load() {
    AttackData a;
    load_attack_data(a, 1);
    return a;
  }
};

// Every word different and none 0.
std::vector<int> distinct_words() {
  std::vector<int> w(kWords);
  // Word 0 holds 7 and word 347 holds 1048, which fits a signed 16-bit word. Steps of 3 keep a
  // word minus one from matching its neighbour: word 313 holds 946, so 945 is expected, while word
  // 312 holds 943.
  for (int i = 0; i < kWords; i++) w[i] = 3 * i + 7;
  return w;
}

struct NameCase {
  const char* name;
  std::function<std::int32_t(const AttackData&)> get;
  // Counted over the joined 348 words, so word 58 is word 18 of the attack.bin part.
  int word;
  int offset;  // what the name adds to the word
};

TEST(AttackNames, EachNameReadsItsWord) {
  const NameCase cases[] = {
      {"picture", [](const AttackData& a) { return a.picture; }, 0, 0},
      {"palette", [](const AttackData& a) { return a.palette; }, 1, 0},
      {"animation_setting", [](const AttackData& a) { return a.animation_setting(); }, 2, 0},
      {"own weapon picture", [](const AttackData& a) { return a.alt_a; }, 313, -1},
      {"own weapon palette", [](const AttackData& a) { return a.alt_b; }, 314, 0},
      {"handle point", [](const AttackData& a) { return a.alt_pairs[1][1]; }, 318, 0},
      {"target_class", [](const AttackData& a) { return a.target_class; }, 3, 0},
      {"target_setting", [](const AttackData& a) { return a.target_setting(); }, 4, 0},
      {"damage_math", [](const AttackData& a) { return a.damage_math(); }, 5, 0},
      {"aim_math", [](const AttackData& a) { return a.aim_math(); }, 6, 0},
      {"base_attack_stat", [](const AttackData& a) { return a.base_attack_stat(); }, 7, 0},
      {"base_defense_stat", [](const AttackData& a) { return a.base_defense_stat(); }, 58, 0},
      {"mp_cost", [](const AttackData& a) { return a.mp_cost(); }, 8, 0},
      {"hp_cost", [](const AttackData& a) { return a.hp_cost(); }, 9, 0},
      {"money_cost", [](const AttackData& a) { return a.money_cost(); }, 10, 0},
      {"extra_damage_percent", [](const AttackData& a) { return a.extra_damage_percent(); }, 11, 0},
      {"attacker_animation", [](const AttackData& a) { return a.attacker_animation(); }, 14, 0},
      {"animation_pattern", [](const AttackData& a) { return a.animation_pattern(); }, 15, 0},
      {"delay", [](const AttackData& a) { return a.delay(); }, 16, 0},
      {"turn_delay", [](const AttackData& a) { return a.turn_delay(); }, 319, 0},
      {"initial_wait", [](const AttackData& a) { return a.initial_wait(); }, 320, 0},
      {"hits", [](const AttackData& a) { return a.hits(); }, 17, 0},
      {"target_stat", [](const AttackData& a) { return a.target_stat(); }, 18, 0},
      {"prefer_target", [](const AttackData& a) { return a.prefer_target(); }, 19, 0},
      {"prefer_target_stat", [](const AttackData& a) { return a.prefer_target_stat(); }, 100, 0},
      {"caption_time", [](const AttackData& a) { return a.caption_time(); }, 36, 0},
      {"caption_delay", [](const AttackData& a) { return a.caption_delay(); }, 57, 0},
      {"tag record 2", [](const AttackData& a) { return a.triples[1][0]; }, 62, 0},
      {"item cost 3", [](const AttackData& a) { return a.pairs[2][1]; }, 98, 0},
      {"sound_effect", [](const AttackData& a) { return a.sound_effect(); }, 99, 0},
      {"learn sound", [](const AttackData& a) { return a.learn_sound(); }, 117, 0},
      {"chain attack", [](const AttackData& a) { return a.chain().attack; }, 12, 0},
      {"chain rate", [](const AttackData& a) { return a.chain().rate; }, 13, 0},
      {"else_chain mode", [](const AttackData& a) { return a.else_chain().mode; }, 106, 0},
      {"else_chain rate", [](const AttackData& a) { return a.else_chain().rate; }, 107, 0},
      {"instead_chain value_b", [](const AttackData& a) { return a.instead_chain().value_b; }, 115, 0},
      {"change_foe_enemy", [](const AttackData& a) { return a.change_foe_enemy(); }, 118, -1},
      {"change_foe_hp_rule", [](const AttackData& a) { return a.change_foe_hp_rule(); }, 119, 0},
      {"change_foe_stat_rule", [](const AttackData& a) { return a.change_foe_stat_rule(); }, 120, 0},
      {"change_foe_rewards", [](const AttackData& a) { return a.change_foe_rewards(); }, 339, 0},
      {"base_acc_stat", [](const AttackData& a) { return a.base_acc_stat; }, 323, 0},
      {"base_dog_stat", [](const AttackData& a) { return a.base_dog_stat; }, 324, 0},
      {"damage_randomness", [](const AttackData& a) { return a.damage_randomness(); }, 337, 0},
      {"damage_colour", [](const AttackData& a) { return a.damage_colour(); }, 338, 0},
      {"sprite_x_offset", [](const AttackData& a) { return a.sprite_x_offset(); }, 344, 0},
      {"sprite_y_offset", [](const AttackData& a) { return a.sprite_y_offset(); }, 345, 0},
      {"halign", [](const AttackData& a) { return a.halign(); }, 346, 0},
      {"valign", [](const AttackData& a) { return a.valign(); }, 347, 0},
      {"counterattack_provoke", [](const AttackData& a) { return a.counterattack_provoke(); }, 340, 0},
  };
  AttackGame game;
  std::vector<int> w = distinct_words();
  game.write_attack(w);
  AttackData a = game.load();
  EXPECT_EQ(a.id, 1);
  for (const NameCase& c : cases) EXPECT_EQ(c.get(a), w[c.word] + c.offset) << c.name;
  // Listed in the order of their words: each float takes two, so they start at 325, 327, 329, 331
  // and 333.
  const std::pair<const char*, float (AttackData::*)() const> floats[] = {
      {"acc_multiplier", &AttackData::acc_multiplier},       {"dog_multiplier", &AttackData::dog_multiplier},
      {"attack_multiplier", &AttackData::attack_multiplier}, {"defense_multiplier", &AttackData::defense_multiplier},
      {"hit_chance_bonus", &AttackData::hit_chance_bonus}};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ((a.*floats[i].second)(), float_from_words(w, 325 + 2 * i)) << floats[i].first;
  }
  EXPECT_EQ(a.absorb_rate(), float_from_words(w, 335));
  EXPECT_TRUE(game.sink.empty());
}

struct FlagCase {
  const char* name;
  std::function<bool(const AttackData&)> get;
  int word, bit;
};

TEST(AttackNames, EachFlagReadsItsBit) {
  const FlagCase cases[] = {
      {"cure_instead_of_harm", [](const AttackData& a) { return a.cure_instead_of_harm(); }, 20, 0},
      {"divide_among_targets", [](const AttackData& a) { return a.divide_among_targets(); }, 20, 1},
      {"absorb_damage", [](const AttackData& a) { return a.absorb_damage(); }, 20, 2},
      {"never_mirror", [](const AttackData& a) { return a.never_mirror(); }, 20, 3},
      {"can_steal", [](const AttackData& a) { return a.can_steal(); }, 20, 4},
      {"element 3", [](const AttackData& a) { return a.element_flags[3]; }, 20, 8},
      {"element 17", [](const AttackData& a) { return a.element_flags[17]; }, 70, 1},
      {"automatic targeting", [](const AttackData& a) { return a.automatic_targeting(); }, 23, 6},
      {"damage_mp", [](const AttackData& a) { return a.damage_mp(); }, 23, 12},
      {"flags_b 0", [](const AttackData& a) { return a.flags_b[0]; }, 22, 5},
      {"flags_e 1", [](const AttackData& a) { return a.flags_e[1]; }, 66, 11},
      {"flags_h 0", [](const AttackData& a) { return a.flags_h[0]; }, 66, 5},
      {"flags_h 2", [](const AttackData& a) { return a.flags_h[2]; }, 65, 0},
      {"flags_i 1", [](const AttackData& a) { return a.flags_i[1]; }, 66, 8},
      {"chain bit 4", [](const AttackData& a) { return a.chain().flags[4]; }, 104, 4},
      {"instead bit 0", [](const AttackData& a) { return a.instead_chain().flags[0]; }, 116, 0},
  };
  for (const FlagCase& c : cases) {
    // A fresh game for each bit, with every other word zero, so a flag can only come from the bit
    // under test.
    AttackGame game;
    std::vector<int> w(kWords, 0);
    w[c.word] = static_cast<std::int16_t>(1 << c.bit);
    game.write_attack(w);
    AttackData a = game.load();
    EXPECT_TRUE(c.get(a)) << c.name;
    EXPECT_TRUE(a.usable_in_battle()) << c.name;
    int set = 0;
    for (bool f : a.element_flags) set += f;
    for (bool f : a.flags_a) set += f;
    for (bool f : a.flags_b) set += f;
    for (bool f : a.flags_h) set += f;
    for (const AttackChain& ch : a.chains) {
      for (bool f : ch.flags) set += f;
    }
    // At most one rather than exactly one, because flags_e and flags_i aren't counted: the flags_e
    // 1 case gives 0 here. Two would mean that a bit is read into two places.
    EXPECT_LE(set, 1) << c.name << ": one bit gives one flag";
  }
  AttackGame game;
  std::vector<int> w(kWords, 0);
  // This bit works the other way round: set, it takes the attack out of battle.
  w[66] = 1 << 9;
  game.write_attack(w);
  EXPECT_FALSE(game.load().usable_in_battle());
}

TEST(Attacks, OlderDataTakesElementFailsFromBitsAndPlainFloats) {
  AttackGame game;
  setfixbit(17, 0);
  setfixbit(29, 0);
  std::vector<int> w = distinct_words();
  // The distinct values would set many bits in these four words, so they are cleared before the
  // two chosen bits go in. Bit n lies in word 20 + n / 16, so bit 30 is bit 14 of word 21, and
  // counting from bit 21 makes it element 9.
  w[20] = w[21] = w[22] = w[23] = 0;
  w[21] = 1 << 14;  // set 20 bit 30: element 9
  w[20] = 1 << 15;  // set 20 bit 15: no element fail (bits 21-36)
  game.write_attack(w);
  AttackData a = game.load();
  EXPECT_EQ(a.elemental_fail_conditions[9].kind, 5);
  EXPECT_EQ(a.elemental_fail_conditions[9].amount, 1.0f);
  for (int k = 0; k < 20; k++) {
    if (k != 9) {
      EXPECT_EQ(a.elemental_fail_conditions[k].kind, 0) << k;
    }
  }
  // Only the first four floats and float_b fall back to 1.0. The fifth is read from words 333 and
  // 334 even in older data.
  EXPECT_EQ(std::vector<float>(a.floats_a.begin(), a.floats_a.begin() + 4), std::vector<float>(4, 1.0f));
  EXPECT_EQ(a.floats_a[4], float_from_words(w, 333));
  EXPECT_EQ(a.float_b, 1.0f);
  EXPECT_EQ(a.damage_randomness(), 20);
}

TEST(Attacks, NewDataTakesElementFailsFromWords) {
  AttackGame game;
  std::vector<int> w(kWords, 0);
  // Each element takes three words from 121 on, a kind and a two-word float, so element 19 has its
  // kind in word 178 and its amount in 179 and 180.
  w[121 + 3 * 19] = 4;
  float_to_words(0.75f, w, 122 + 3 * 19);
  game.write_attack(w);
  AttackData a;
  a.elemental_fail_conditions[20] = {9, 9.0f};  // past the element count: kept
  // Called directly rather than through load(), which would start from a fresh AttackData and lose
  // the entry set above.
  load_attack_data(a, 1);
  EXPECT_EQ(a.elemental_fail_conditions[19].kind, 4);
  EXPECT_EQ(a.elemental_fail_conditions[19].amount, 0.75f);
  EXPECT_EQ(a.elemental_fail_conditions[20].kind, 9);
}

TEST(Attacks, NameSkipsWord25AndAGameWithoutAttackBinReadsZeros) {
  AttackGame game;
  std::vector<int> w = distinct_words();
  // Word 24 is the length and the characters start at word 26, one to a word; the X in word 25
  // must not appear in the name.
  w[24] = 3, w[25] = 'X', w[26] = 'B', w[27] = 'a', w[28] = 'm';
  game.write_attack(w);
  EXPECT_EQ(read_attack_name(1), "Bam");
  EXPECT_EQ(read_attack_name(-1), "");
  // The file is still there, so the size of 0 is what makes its words read as zeros. The name
  // survives because it lies in t.dt6, and change_foe_enemy gives -1 because a zero word has its
  // offset of -1 added.
  SETBINSIZE(binATTACK, 0);
  AttackData a = game.load();
  EXPECT_EQ(a.name, "Bam");
  EXPECT_EQ(a.base_acc_stat, 0);
  EXPECT_EQ(a.change_foe_enemy(), -1);
  EXPECT_FALSE(a.alt_enabled);
}

TEST(Attacks, TheBuildersDumpReadsWhatWeWrite) {
  AttackGame game;
  std::vector<int> w(attack_array_size(), 0);
  w[0] = 12, w[1] = 13, w[2] = 14, w[3] = 2;
  w[24] = 4, w[26] = 'Z', w[27] = 'a', w[28] = 'p', w[29] = '!';
  // The description packs two characters into a word, the first in the low byte, unlike the name
  // with one per word.
  w[73] = 2, w[74] = 'H' | 'i' << 8;
  w[323] = 6, w[324] = 7;
  float_to_words(1.5f, w, 325);
  float_to_words(0.25f, w, 335);
  w[347] = 99;
  save_attack_record(w, 2);
  std::vector<int> back(attack_array_size(), 0);
  // The saver and loader agreeing isn't enough, since both could share a mistake; the script below
  // reads the files on its own.
  load_attack_record(back, 2);
  EXPECT_EQ(back, w);
  for (auto [lump, line] : {std::pair{"t.dt6", "attack 2: picture 12, palette 13, value_2 14, target class 2, name 'Zap!'"},
                            std::pair{"attack.bin", "attack 2: description 'Hi', acc stat 6, dodge stat 7, floats [1.5, 0.0"},
                            std::pair{"attack.bin", "float_b 0.25"}, std::pair{"attack.bin", "word 347 = 99"}}) {
    testkit::ToolResult r = testkit::run_tool(
        {"python3", testkit::test_source_dir() + "/gamedata/testgame.py", "dump", game.file(lump)});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

}  // namespace
