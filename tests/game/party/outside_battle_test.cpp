// Attacks on the party outside battle on a small game of attack records:
// who may be reached, the cursor's steps, a hit on one hero and on all,
// the stats a hit changes for good, and the caps.
#include "game/party/outside_battle.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/battle_math/battle_test_util.h"
#include "game/game_state.h"
#include "game/world_test_util.h"
#include "gamedata/attacks.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "kit/scripted_random.h"

namespace {

using battletest::put_hero;

// Attack words: 3 target class, 5 damage math, 7 base stat, 11 extra
// percent, 18 target stat; word 20 bit 0 cure, bit 1 divide; word 23 bit
// 13 no randomness.
void write_attack(int id, int target_class, int base_stat, int target_stat, bool cure, int extra = 0,
                  bool divide = false) {
  std::vector<int> w(attack_array_size(), 0);
  w[3] = target_class;
  w[5] = 3;
  w[7] = base_stat;
  w[11] = extra;
  w[18] = target_stat;
  w[20] = (cure ? 1 : 0) | (divide ? 2 : 0);
  w[23] = 1 << 13;
  save_attack_record(w, id);
}


struct OutsideBattle : ::testing::Test {
  void SetUp() override {
    SETBINSIZE(binATTACK, 0);
    gen()[34] = 5;
    gen()[89] = 0;
    write_attack(0, 0, 2, 0, true);  // cures by the caster's HP
    put_hero(0, 10);
    put_hero(1, 15);
  }
  worldtest::WorldScope world;
  testkit::ScriptedRandom dice;
};

TEST_F(OutsideBattle, WithNoUserTheCasterIsTheAverageHero) {
  apply_attack_to_hero(-1, 1, 0, 1);  // (10 + 15) / 2 = 12.5: 12
  EXPECT_EQ(party()[1].stats.cur[0], 27);
  apply_attack_to_hero(0, 0, 0, 1);
  EXPECT_EQ(party()[0].stats.cur[0], 20);
}

TEST_F(OutsideBattle, WhoAnAttackReaches) {
  put_hero(2, 0);  // fallen
  struct Row {
    int target_class, user, target;
    bool want;
  } rows[] = {{0, 0, 1, true},   {0, 0, 2, false},  {4, 0, 2, true},   {10, 0, 2, true}, {10, 0, 1, false},
              {15, -1, 2, true}, {2, 0, 1, false},  {2, 1, 1, true},   {2, -1, 1, true}, {5, 1, 1, false},
              {5, 0, 1, true},   {16, 0, 2, true},  {99, 0, 1, true},  {99, 0, 2, false}, {0, 0, 3, false},
              {0, 0, 41, false}, {0, 0, -1, false}};
  for (const Row& r : rows) {
    write_attack(1, r.target_class, 5, 0, true);
    EXPECT_EQ(valid_outside_battle_target(r.user, r.target, 1), r.want)
        << "class " << r.target_class << " user " << r.user << " target " << r.target;
  }
  EXPECT_TRUE(valid_outside_battle_target(-1, 0, -1));  // nothing to apply: the living
  EXPECT_FALSE(valid_outside_battle_target(-1, 2, -1));
  EXPECT_FALSE(valid_outside_battle_target(-1, 0, 6));  // past word 34
  EXPECT_FALSE(valid_outside_battle_target(-1, 0, -2));
}

TEST_F(OutsideBattle, TheCursorSkipsWhoCannotBeReached) {
  put_hero(3, 0);
  std::int32_t cursor = 1;
  EXPECT_TRUE(step_target_cursor(1, -1, cursor, 0));
  EXPECT_EQ(cursor, 0);  // past the empty slot 2 and the fallen 3
  EXPECT_TRUE(step_target_cursor(-1, -1, cursor, 0));
  EXPECT_EQ(cursor, 1);
  EXPECT_FALSE(step_target_cursor(1, -1, cursor, 6));
  EXPECT_EQ(cursor, -1);
  EXPECT_EQ(first_outside_battle_target(-1, 0), 0);
  EXPECT_EQ(first_outside_battle_target(-1, 6), -1);
}

TEST_F(OutsideBattle, AllTargetsShareADividedAttackAndAskForTheWipeCheck) {
  write_attack(2, 0, 5, 0, false, 0, true);  // 100 damage, divided
  put_hero(0, 100);
  put_hero(1, 100);
  EXPECT_TRUE(use_attack_on_party(2, 0, -1, true));
  EXPECT_EQ(party()[0].stats.cur[0], 50);
  EXPECT_EQ(party()[1].stats.cur[0], 50);
  EXPECT_TRUE(play_state().check_party_death);
  EXPECT_FALSE(use_attack_on_party(2, 3, -1, false));  // an empty slot
  EXPECT_FALSE(use_attack_on_party(6, 0, -1, true));   // no such attack: nobody
}

TEST_F(OutsideBattle, OtherStatsChangeTheBaseUnlessBit31) {
  write_attack(3, 0, 5, 2, true, -95);  // ATK + 5
  apply_attack_to_hero(-1, 0, 3, 1);
  EXPECT_EQ(party()[0].stats.base[2], 15);
  EXPECT_EQ(party()[0].stats.max[2], 15);
  EXPECT_EQ(party()[0].stats.cur[2], 15);
  battletest::set_general_bit(31);
  apply_attack_to_hero(-1, 0, 3, 1);
  EXPECT_EQ(party()[0].stats.base[2], 15);
  EXPECT_EQ(party()[0].stats.cur[2], 20);
}

// The base grows by the new current value less the max, in 64 bits, held
// to 32; a target stat past the twelve (40, the mute register in battle)
// changes none of the hero's.
TEST_F(OutsideBattle, TheBaseGrowthHoldsToThirtyTwoBitsAndStat40ChangesNothing) {
  struct Row {
    const char* what;
    int target_stat;
    bool cure;
    int base, max, want_base;
  } rows[] = {
      {"ATK + 5 on the top base", 2, true, INT32_MAX, 10, INT32_MAX},
      {"ATK - 5 on the bottom base", 2, false, INT32_MIN, 10, INT32_MIN},
      {"a max at the bottom", 2, true, 10, INT32_MIN, INT32_MAX},
      {"stat 40", 40, true, 10, 10, 10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    write_attack(5, 0, 5, r.target_stat, r.cure, -95);
    put_hero(0, 10);
    HeroStats& st = party()[0].stats;
    st.base[2] = r.base;
    st.max[2] = r.max;
    apply_attack_to_hero(-1, 0, 5, 1);
    EXPECT_EQ(st.base[2], r.want_base);
    EXPECT_EQ(st.max[2], r.want_base);
    EXPECT_EQ(st.cur[2], r.want_base);
    EXPECT_EQ(st.cur[0], 10);
    EXPECT_EQ(st.cur[1], 10);
  }
}

TEST_F(OutsideBattle, HealingStopsAtTheCap) {
  gen()[65] = 25;  // the HP cap
  write_attack(4, 0, 5, 0, true);
  apply_attack_to_hero(-1, 1, 4, 1);
  EXPECT_EQ(party()[1].stats.cur[0], 25);
}

TEST_F(OutsideBattle, NextPartyHeroWraps) {
  put_hero(3, 5);
  struct Row {
    int slot, direction, want;
  } rows[] = {{0, 1, 1}, {1, 1, 3}, {3, 1, 0}, {0, -1, 3}, {1, 0, 1}, {1, 7, 1}};
  for (const Row& r : rows) EXPECT_EQ(next_party_hero(r.slot, r.direction), r.want) << r.slot << " " << r.direction;
  for (int k = 0; k < 4; k++) party()[k].id = -1;
  EXPECT_EQ(next_party_hero(2, 1), 2);
}

}  // namespace
