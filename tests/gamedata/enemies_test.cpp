/*
 * Checks the enemy, formation and formation set records against the raw words in their files. A
 * test builds words, writes them as bytes, loads them and compares the fields with the words;
 * where a save is checked in detail, the bytes are read back directly, so the loader can't hide a
 * mistake of the saver. Enemy records are 372 words, formations 40 and formation sets 25, and a
 * record's place in the file is its number times that length, except that sets are numbered from
 * 1. Element count, backdrop count and fix bits must be set before a load, because the loaders use
 * them.
 */
#include "gamedata/enemies.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/filesys.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"

namespace {

constexpr int kWords = 372;

struct EnemyGame : gdtest::GameScope {
  EnemyGame() {
    // Ten elements: a load fills elementals 0 to 9, and a save writes neutral values for the rest.
    gen()[89] = 10;
    SETBINSIZE(binDT1, 744);
    setfixbit(4, 1);
    setfixbit(18, 1);
  }
  // Enemy 1 (enemy 0 all zero).
  void write_enemy(std::vector<int> w, const std::string& name = "t.dt1") {
    w.resize(kWords, 0);
    std::vector<int> all(kWords, 0);
    all.insert(all.end(), w.begin(), w.end());
    // t.dt1 goes into the game folder, and other names into the temporary folder, where the
    // working copy lives; tmpdir_path() is joined without a separator, so it has to bring its own.
    ASSERT_TRUE(testkit::write_file(name == "t.dt1" ? file(name) : tmpdir_path() + name, gdtest::words(all)));
  }
  std::vector<int> stored(int id, const std::string& path) {
    testkit::Bytes b = testkit::read_file(path);
    std::vector<int> w(kWords, 0);
    // The test on the second byte keeps a half word at the end of the file from being read; words
    // past the end stay 0. Word 3 of enemy 1 starts at byte 2 * (372 + 3) = 750.
    for (int i = 0; i < kWords && 2 * (id * kWords + i) + 1 < static_cast<int>(b.size()); i++) {
      int at = 2 * (id * kWords + i);
      w[i] = static_cast<std::int16_t>(b[at] | b[at + 1] << 8);
    }
    return w;
  }
};

std::vector<int> distinct_words() {
  std::vector<int> w(kWords);
  for (int i = 0; i < kWords; i++) w[i] = 3 * i + 7;
  w[0] = 4;
  return w;
}

struct NameCase {
  const char* name;
  std::function<std::int32_t(const EnemyDefinition&)> get;
  int word;
};

TEST(EnemyNames, EachNameReadsItsWord) {
  // Per-element words lie in two blocks: spawning on element 7 is word 90 while element 8 is word
  // 183, so both sides of the break are tried.
  const NameCase cases[] = {
      {"picture", [](const EnemyDefinition& e) { return e.picture(); }, 53},
      {"palette", [](const EnemyDefinition& e) { return e.palette(); }, 54},
      {"size", [](const EnemyDefinition& e) { return e.size(); }, 55},
      {"stat 0", [](const EnemyDefinition& e) { return e.stats[0]; }, 62},
      {"stat 11", [](const EnemyDefinition& e) { return e.stats[11]; }, 73},
      {"steal item", [](const EnemyDefinition& e) { return e.steal_item(); }, 18},
      {"steal chance", [](const EnemyDefinition& e) { return e.steal_chance(); }, 19},
      {"rare steal item", [](const EnemyDefinition& e) { return e.steal_rare_item(); }, 20},
      {"rare steal chance", [](const EnemyDefinition& e) { return e.steal_rare_chance(); }, 21},
      {"steal availability", [](const EnemyDefinition& e) { return e.steal_availability(); }, 17},
      {"gold", [](const EnemyDefinition& e) { return e.gold(); }, 56},
      {"experience", [](const EnemyDefinition& e) { return e.experience(); }, 57},
      {"item", [](const EnemyDefinition& e) { return e.reward_item(); }, 58},
      {"item chance", [](const EnemyDefinition& e) { return e.reward_item_chance(); }, 59},
      {"rare item", [](const EnemyDefinition& e) { return e.reward_rare_item(); }, 60},
      {"rare item chance", [](const EnemyDefinition& e) { return e.reward_rare_item_chance(); }, 61},
      {"death dissolve", [](const EnemyDefinition& e) { return e.death_dissolve(); }, 22},
      {"appear dissolve", [](const EnemyDefinition& e) { return e.appear_dissolve(); }, 23},
      {"death dissolve length", [](const EnemyDefinition& e) { return e.death_dissolve_length(); }, 369},
      {"appear dissolve length", [](const EnemyDefinition& e) { return e.appear_dissolve_length(); }, 370},
      {"death sound", [](const EnemyDefinition& e) { return e.death_sound(); }, 24},
      {"cursor x", [](const EnemyDefinition& e) { return e.cursor_offset_x(); }, 25},
      {"cursor y", [](const EnemyDefinition& e) { return e.cursor_offset_y(); }, 26},
      {"regular ai 0", [](const EnemyDefinition& e) { return e.regular_ai()[0]; }, 92},
      {"desperation ai 4", [](const EnemyDefinition& e) { return e.desperation_ai()[4]; }, 101},
      {"alone ai 2", [](const EnemyDefinition& e) { return e.alone_ai()[2]; }, 104},
      {"spawn count", [](const EnemyDefinition& e) { return e.spawn_count(); }, 91},
      {"spawn on death", [](const EnemyDefinition& e) { return e.spawn_on_death(); }, 79},
      {"spawn on non-elemental death", [](const EnemyDefinition& e) { return e.spawn_on_non_elemental_death(); }, 80},
      {"spawn when alone", [](const EnemyDefinition& e) { return e.spawn_when_alone(); }, 81},
      {"spawn on non-elemental hit", [](const EnemyDefinition& e) { return e.spawn_on_non_elemental_hit(); }, 82},
      {"spawn on element 7", [](const EnemyDefinition& e) { return e.spawn_on_element(7); }, 90},
      {"spawn on element 8", [](const EnemyDefinition& e) { return e.spawn_on_element(8); }, 183},
      {"counter element 7", [](const EnemyDefinition& e) { return e.element_counter_attack(7); }, 114},
      {"counter element 9", [](const EnemyDefinition& e) { return e.element_counter_attack(9); }, 128},
      {"counter non-elemental", [](const EnemyDefinition& e) { return e.non_elemental_counter_attack(); }, 368},
      {"counter stat 0", [](const EnemyDefinition& e) { return e.stat_counter_attack(0); }, 115},
      {"counter stat 11", [](const EnemyDefinition& e) { return e.stat_counter_attack(11); }, 126},
      {"death attack", [](const EnemyDefinition& e) { return e.death_attack(); }, 367},
  };
  EnemyGame game;
  std::vector<int> w = distinct_words();
  w[1] = 'O', w[2] = 'g', w[3] = 'r', w[4] = 'e';
  game.write_enemy(w);
  EnemyDefinition e;
  load_enemy(e, 1, false);
  EXPECT_EQ(e.name, "Ogre");
  for (const NameCase& c : cases) EXPECT_EQ(c.get(e), w[c.word]) << c.name;
  EXPECT_TRUE(e.spawn_on_all_elements());
  EXPECT_EQ(e.elementals[9], float_from_words(w, 239 + 18));
  EXPECT_TRUE(game.sink.empty());
}

TEST(EnemyNames, TheElevenFlagsAreSet74Bits54To64) {
  EnemyGame game;
  for (int b = 0; b < 11; b++) {
    std::vector<int> w(kWords, 0);
    // Flag 0 is bit 54, which is bit 6 of word 77; flag 10 is bit 64, bit 0 of word 78. Flag 9
    // falls on bit 15, where the cast makes the stored word negative.
    const int n = 54 + b;
    w[74 + n / 16] = static_cast<std::int16_t>(1 << (n % 16));
    game.write_enemy(w);
    EnemyDefinition e;
    load_enemy(e, 1, false);
    for (int o = 0; o < 11; o++) EXPECT_EQ(e.flags[o], o == b) << b << " " << o;
  }
}

TEST(Enemies, OlderDataTakesElementalsFromBits) {
  EnemyGame game;
  setfixbit(18, 0);
  setfixbit(4, 0);
  std::vector<int> w(kWords, 0);
  // Bits are numbered from word 74. Element 2 has three of them here, 2, 10 and 18, eight apart,
  // which together give -0.24, while bit 0 alone gives element 0 a 2.0.
  w[74] = (1 << 2) | (1 << 10) | (1 << 0);
  w[75] = (1 << (18 - 16)) | (1 << (25 - 16));  // element 2 absorbs, element 9 at 1.8
  w[22] = 5, w[23] = 6;
  game.write_enemy(w);
  EnemyDefinition e;
  e.elementals[10] = 7.0f;  // past the element count: kept
  load_enemy(e, 1, false);
  EXPECT_FLOAT_EQ(e.elementals[0], 2.0f);
  EXPECT_FLOAT_EQ(e.elementals[1], 1.0f);
  EXPECT_FLOAT_EQ(e.elementals[2], -0.24f);
  EXPECT_FLOAT_EQ(e.elementals[8], 1.0f);
  EXPECT_FLOAT_EQ(e.elementals[9], 1.8f);
  EXPECT_EQ(e.elementals[10], 7.0f);
  EXPECT_EQ(e.values_d, (std::array<std::int32_t, 2>{0, 0}));
}

TEST(Enemies, SavingWritesEveryElementAndKeepsUncoveredWords) {
  EnemyGame game;
  std::vector<int> w = distinct_words();
  game.write_enemy(w);
  EnemyDefinition e;
  load_enemy(e, 1, false);
  // Both entries lie past the ten elements. The save clears them in e itself, so the caller's
  // record is changed by saving.
  e.per_element_a[20] = 9;
  e.per_element_b[63] = 9;
  e.name = "A very long enemy name";
  save_enemy(e, 1, false);
  EXPECT_EQ(e.per_element_a[20], 0);
  EXPECT_EQ(e.per_element_b[63], 0);
  std::vector<int> back = game.stored(1, game.file("t.dt1"));
  // The name is cut to 16 characters, "A very long enem", whose last letter goes into word 16.
  EXPECT_EQ(back[0], 16);
  EXPECT_EQ(back[16], 'm');
  // All 64 floats are written, in words 239 to 366: the ten loaded ones unchanged and the other 54
  // as 1.0.
  for (int k = 0; k < 64; k++) {
    EXPECT_EQ(float_from_words(back, 239 + 2 * k), k < 10 ? float_from_words(w, 239 + 2 * k) : 1.0f) << k;
  }
  for (int i : {27, 40, 52, 74, 75, 76}) EXPECT_EQ(back[i], w[i]) << i;
  // The save puts 1 here, where the file had 1120.
  EXPECT_EQ(back[371], 1);
  for (int i : {17, 22, 25, 57, 62, 73, 79, 91, 92, 106, 108, 115, 126, 367, 368, 369, 370}) {
    EXPECT_EQ(back[i], w[i]) << i;
  }
  EXPECT_EQ(back[175 + 9], w[175 + 9]);  // element 9 of per_element_a
  EXPECT_EQ(back[175 + 10], 0);          // element 10 cleared
}

TEST(Enemies, RenamingTheWorkingCopyNeedsTheNewerData) {
  EnemyGame game;
  game.write_enemy(distinct_words(), "dt1.tmp");
  WRITEENEMYNAME(1, "Imp");
  EXPECT_EQ(enemy_name(1), "Imp");
  EXPECT_EQ(game.stored(1, tmpdir_path() + "dt1.tmp")[30], distinct_words()[30]);
  setfixbit(18, 0);
  WRITEENEMYNAME(1, "Orc");
  EXPECT_EQ(enemy_name(1), "Imp");
  EXPECT_EQ(game.sink.texts(), std::vector<std::string>{"WRITEENEMYNAME: doesn't support obsolete .rpgs"});
  EXPECT_EQ(game.sink.messages()[0].level, ErrorLevel::BugScreen);
}

struct FormationCase {
  const char* what;
  int word0, word33, word34, backdrops;
  int enemy, music, frames;
};

class Formations : public testing::TestWithParam<FormationCase> {};

// Enemy and music are stored plus one, frames minus one. In the clamped case 4 gives enemy 3, 7
// gives music 6, and 9 gives 10 frames, held to the 3 backdrops; with no backdrops the count still
// doesn't fall below 1.
TEST_P(Formations, StoredPlusOneAndFramesClamped) {
  EnemyGame game;
  const FormationCase& c = GetParam();
  gen()[100] = c.backdrops;
  std::vector<int> w(80, 0);
  // Word i of the record holds 100 + i, so an expected 130 names word 30: slot 7 starts at word
  // 28, four words to a slot, with y in the third.
  for (int i = 0; i < 40; i++) w[40 + i] = 100 + i;
  w[40] = c.word0, w[40 + 33] = c.word33, w[40 + 34] = c.word34;
  ASSERT_TRUE(testkit::write_file(game.file("t.for"), gdtest::words(w)));
  Formation f;
  LoadFormation(f, game.file("t.for"), 1);
  EXPECT_EQ(f.slots[0].enemy, c.enemy);
  EXPECT_EQ(f.slots[0].x, 101);
  EXPECT_EQ(f.slots[7].y, 130);
  EXPECT_EQ(f.music, c.music);
  EXPECT_EQ(f.background_frames, c.frames);
  EXPECT_EQ(f.background, 132);
  EXPECT_EQ(f.background_ticks(), 135);
  EXPECT_EQ(f.outcome_tag(), 136);
  EXPECT_TRUE(f.survive_defeat());
  EXPECT_EQ(f.hero_formation(), 138);
  save_formation_record(f, game.file("t.for"), 1);
  std::vector<int> back(40);
  testkit::Bytes b = testkit::read_file(game.file("t.for"));
  for (int i = 0; i < 40; i++) back[i] = static_cast<std::int16_t>(b[80 + 2 * i] | b[81 + 2 * i] << 8);
  EXPECT_EQ(back[0], c.word0);
  EXPECT_EQ(back[33], c.word33);
  // The clamped count is saved, so the stored 9 comes back as 2.
  EXPECT_EQ(back[34], c.frames - 1);
  // The fourth word of a slot was 103 in the file and is saved as 0.
  EXPECT_EQ(back[3], 0);
  EXPECT_EQ(back[39], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Formations,
                         testing::Values(FormationCase{"empty", 0, 0, 0, 5, -1, -1, 1},
                                         FormationCase{"clamped", 4, 7, 9, 3, 3, 6, 3},
                                         FormationCase{"no_backdrops", 1, 1, 4, 0, 0, 0, 1}),
                         [](const testing::TestParamInfo<FormationCase>& p) { return std::string(p.param.what); });

TEST(FormationFiles, MissingRecordsSetsAndTheWorkingCopy) {
  EnemyGame game;
  // Gives the default music 7 below, stored plus one like a formation's own.
  gen()[4] = 8;
  Formation f;
  // Nonzero beforehand, to show that a failed load resets the formation instead of leaving it as
  // it was.
  f.background = 5;
  LoadFormation(f, game.file("none.for"), 2);
  EXPECT_EQ(f.background, 0);
  EXPECT_EQ(f.music, 7);
  EXPECT_EQ(f.slots[3].enemy, -1);
  f.slots[2].enemy = 4;
  save_temp_formation(f, 0);
  Formation t;
  load_temp_formation(t, 0);
  EXPECT_EQ(t.slots[2].enemy, 4);
  formation_destruct(t);

  // Two sets of 25 words. Set 1 starts at word 0, with formations stored plus one from word 1 on:
  // 0 gives -1 and 6 gives 5.
  std::vector<int> w(50, 0);
  w[0] = 30, w[1] = 0, w[2] = 6, w[21] = -12;
  w[25] = 99;
  ASSERT_TRUE(testkit::write_file(game.file("t.efs"), gdtest::words(w)));
  FormationSet set;
  // Marks the set, so that the numbers 0 and 256, both refused, can be seen to leave it unchanged.
  set.frequency = 77;
  LOADFORMATIONSET(set, 0);
  LOADFORMATIONSET(set, 256);
  EXPECT_EQ(set.frequency, 77);
  LOADFORMATIONSET(set, 1);
  EXPECT_EQ(set.frequency, 30);
  EXPECT_EQ(set.formations[0], -1);
  EXPECT_EQ(set.formations[1], 5);
  EXPECT_EQ(set.tag, -12);
  LOADFORMATIONSET(set, 2);
  EXPECT_EQ(set.frequency, 99);
  std::vector<std::string> texts = game.sink.texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_NE(texts[0].find("File not found loading record 2"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1], "LoadFormation: invalid index 2");
  EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()),
            (std::vector<std::string>{"LOADFORMATIONSET: invalid formation set 0",
                                      "LOADFORMATIONSET: invalid formation set 256"}));
}

TEST(Enemies, TheBuildersDumpReadsWhatWeWrite) {
  EnemyGame game;
  EnemyDefinition e;
  e.name = "Bat";
  e.values_g = {3, 4, 1};
  for (int i = 0; i < 12; i++) e.stats[i] = 10 + i;
  for (int k = 0; k < 10; k++) e.elementals[k] = 0.5f * k;
  save_enemy(e, 0, false);
  Formation f;
  init_formation(f);
  f.slots[1] = {2, 50, 60};
  f.background = 3;
  f.background_frames = 2;
  f.values = {4, 5, 6, 7};
  save_formation_record(f, game.file("t.for"), 0);
  for (auto [lump, line] : {std::pair{"t.dt1", "enemy 0: name 'Bat', picture 3, palette 4, size 1"},
                            std::pair{"t.dt1", "'HP': 10, 'MP': 11"},
                            std::pair{"t.dt1", "element damage [0.0, 0.5, 1.0"},
                            std::pair{"t.for", "formation 0: enemies (2 at 50,60), background 3, music -1, frames 2, values [4, 5, 6, 7]"}}) {
    // A script in another language reads the files, so a layout mistake shared by the saver and
    // loader here would show.
    testkit::ToolResult r = testkit::run_tool(
        {"python3", testkit::test_source_dir() + "/gamedata/testgame.py", "dump", game.file(lump)});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

}  // namespace
