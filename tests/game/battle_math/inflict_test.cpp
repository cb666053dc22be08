// A hit from one battle slot on another: the cases the damage steps turn
// on, each as a row on an attack that hits for 100 HP without spread, the
// random draws scripted; then the bookkeeping, the harm text and hostile
// settings.
#include "game/battle_math/inflict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "game/battle_math/battle_test_util.h"
#include <algorithm>
#include "game/world_test_util.h"
#include "gamedata/attacks.h"
#include "gamedata/session.h"
#include "graphics/draw/uicolors.h"
#include "kit/scripted_random.h"

namespace {

using battletest::hundred_hp_attack;
using battletest::set_general_bit;
using battletest::slot_with_hp;

// Converting a NaN or an infinity to an integer is undefined in C++, so the rows using these fix a
// definite outcome: a NaN multiplier ends as damage 1, an infinite one as 2147483647 in size.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Every hit goes from slot 0 to slot 5 unless a test calls inflict itself, which is why the
// bookkeeping checks look at harmed_by[0] and attacked[5]. Members are rebuilt for each test, with
// the world constructed before the records.
struct Inflict : ::testing::Test {
  void SetUp() override {
    gen()[89] = 2;
    // The number of ticks that a harm text stays, checked as harm_ticks after a miss.
    gen()[186] = 30;
    // Gives each interface colour a different value, so an expected 100 + 38 shows that entry 38
    // was the one read.
    for (int i = 0; i < kUiColourCount; i++) uilook()[std::size_t(i)] = 100 + i;
  }
  // The result is 0 for a failed attack, 1 for a miss and 2 for a hit. amount and stat are filled
  // in by the call; a negative amount is a cure.
  std::int32_t hit(int target_count = 1) { return inflict(amount, stat, 0, 5, att, tgt, attack, target_count); }
  worldtest::WorldScope world;
  AttackData attack = hundred_hp_attack();
  BattleSlot att = slot_with_hp(200), tgt = slot_with_hp(200);
  std::int32_t amount = 0, stat = -1;
};

TEST_F(Inflict, TheDamageStepsAsRows) {
  // set changes the fresh records before the hit. amount is compared only where the result is 2,
  // but hp_after is checked in every row, so rows aimed at another stat expect the untouched 200.
  struct Row {
    const char* what;
    std::function<void(Inflict&)> set;
    int result, amount, hp_after;
  } rows[] = {
      {"plain", [](Inflict&) {}, 2, 100, 100},
      {"math 4 changes nothing", [](Inflict& f) { f.attack.values_a[1] = 4; }, 2, 0, 200},
      {"aim 3 hits whatever the dice", [](Inflict& f) { f.tgt.cur_stat[5] = 30000; }, 2, 100, 100},
      {"element fail condition fails", [](Inflict& f) { f.attack.elemental_fail_conditions[1] = {5, 0.5f}; }, 0, 0,
       200},
      {"fail condition as a miss", [](Inflict& f) { f.attack.elemental_fail_conditions[1] = {5 | 0x20, 0.5f}; }, 1, 0,
       200},
      {"immune, bit 26: 0",
       [](Inflict& f) {
         // A resistance of 0 multiplies the damage down to 0. General bit 26 lets that 0 stand;
         // without it, the next row shows the damage raised to 1.
         f.attack.element_flags[0] = true;
         f.tgt.elemental_resist[0] = 0;
         set_general_bit(26);
       },
       2, 0, 200},
      {"immune: 1",
       [](Inflict& f) {
         f.attack.element_flags[0] = true;
         f.tgt.elemental_resist[0] = 0;
       },
       2, 1, 199},
      {"immune, zero allowed: 0",
       [](Inflict& f) {
         f.attack.element_flags[0] = true;
         f.tgt.elemental_resist[0] = 0;
         // The same permission as bit 26, but given by the attack alone.
         f.attack.flags_g[2] = true;
       },
       2, 0, 200},
      {"absorbs: healed",
       [](Inflict& f) {
         // 100 times -0.5 is -50, so the target gains: 20 + 50 = 70.
         f.attack.element_flags[1] = true;
         f.tgt.elemental_resist[1] = -0.5f;
         f.tgt.cur_stat[0] = 20;
       },
       2, -50, 70},
      {"cure", [](Inflict& f) { f.attack.flags_a[0] = true, f.tgt.cur_stat[0] = 20; }, 2, -100, 120},
      {"cure on a slot harmed by cure",
       [](Inflict& f) {
         f.attack.flags_a[0] = true;
         // The target turns the cure back into harm, so the amount is positive again.
         f.tgt.harmed_by_cure = true;
       },
       2, 100, 100},
      {"cure stops at the maximum", [](Inflict& f) { f.attack.flags_a[0] = true, f.tgt.cur_stat[0] = 150; }, 2, -100,
       200},
      {"divided among 3 after the spread: 80 / 3",
       [](Inflict& f) {
         f.attack.flags_a[1] = true;
         // A spread of 20 % with the scripted draw 0.0 gives the lowest value, 80. Divided among
         // three targets that is 26.67, rounded to 27, which leaves 200 - 27 = 173. Dividing
         // before the spread would not be told apart by a plain 100.
         f.attack.value_337 = 20;
         f.tgt.cur_stat[0] = 200;
       },
       2, 27, 173},
      {"cap 100 on 250", [](Inflict& f) { f.attack.values_a[8] = 150, gen()[63] = 100; }, 2, 100, 100},
      {"cap 100 on a 250 cure",
       [](Inflict& f) {
         // The extra 150 % makes 250, which the cap in word 63 cuts to 100. The cap holds for the
         // size of a cure too, so 10 HP rises to 110 rather than to the maximum.
         f.attack.values_a[8] = 150, gen()[63] = 100;
         f.attack.flags_a[0] = true, f.tgt.cur_stat[0] = 10;
       },
       2, -100, 110},
      {"limit to stat: 30 HP", [](Inflict& f) { f.attack.flags_h[19] = true, f.tgt.cur_stat[0] = 30; }, 2, 30, 0},
      {"reset target stat", [](Inflict& f) { f.attack.flags_f[0] = true, f.tgt.cur_stat[0] = 50; }, 2, 100, 100},
      {"percentage math 5, -50 %",
       [](Inflict& f) {
         // Math 5 works from the maximum of 200, so -50 % means 100. In the two rows after this
         // one the HP are brought to that 100 from either side: from 150 by a damage of 50, from
         // 40 by a cure of 60.
         f.attack.values_a[1] = 5, f.attack.values_a[8] = -50;
         f.attack.flags_h[8] = true;
       },
       2, 100, 100},
      {"set to percentage from 150", [](Inflict& f) { f.attack.values_a[1] = 5, f.attack.values_a[8] = -50,
                                                      f.tgt.cur_stat[0] = 150; },
       2, 50, 100},
      {"set to percentage from 40", [](Inflict& f) { f.attack.values_a[1] = 5, f.attack.values_a[8] = -50,
                                                     f.tgt.cur_stat[0] = 40; },
       2, -60, 100},
      {"math 6 set to half the current",
       [](Inflict& f) { f.attack.values_a[1] = 6, f.attack.values_a[8] = -50, f.tgt.cur_stat[0] = 90; }, 2, 45, 45},
      {"extra -95 %: 5", [](Inflict& f) { f.attack.values_a[8] = -95; }, 2, 5, 195},
      {"poisoned target fails",
       [](Inflict& f) { f.attack.flags_h[4] = true, f.tgt.cur_stat[12] = 900; }, 0, 0, 200},
      {"stunned target fails", [](Inflict& f) { f.attack.flags_h[6] = true, f.tgt.cur_stat[14] = 1001; }, 0, 0, 200},
      {"show damage only", [](Inflict& f) { f.attack.flags_d[2] = true; }, 2, 100, 200},
      {"damage MP hits MP", [](Inflict& f) { f.attack.flags_g[0] = true, f.tgt.cur_stat[1] = 150,
                                             f.tgt.max_stat[1] = 150; },
       2, 100, 200},
      {"stat 40 is the mute register", [](Inflict& f) { f.attack.values_a[15] = 40; }, 2, 100, 200},
      {"math 7 with a NaN multiplier", [](Inflict& f) { f.attack.values_a[1] = 7, f.attack.floats_a[2] = kNaN; }, 2,
       1, 199},
      {"math 7 with an infinite multiplier",
       [](Inflict& f) { f.attack.values_a[1] = 7, f.attack.floats_a[2] = kInf; }, 2, 2147483647, 0},
      {"NaN element multiplier",
       [](Inflict& f) { f.attack.element_flags[0] = true, f.tgt.elemental_resist[0] = kNaN; }, 2, 1, 199},
      {"infinite element multiplier",
       [](Inflict& f) { f.attack.element_flags[0] = true, f.tgt.elemental_resist[0] = -kInf; }, 2, -2147483647, 200},
      {"aim 9 with NaN multipliers",
       [](Inflict& f) {
         // Even with every multiplier set here unusable, the aim still comes to a decision, and
         // the damage is not affected.
         f.attack.values_a[2] = 9;
         f.attack.floats_a[0] = f.attack.floats_a[1] = f.attack.floats_a[4] = kNaN;
       },
       2, 100, 100},
      {"unknown damage math 99: 0, then 1", [](Inflict& f) { f.attack.values_a[1] = 99; }, 2, 1, 199},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    attack = hundred_hp_attack();
    att = slot_with_hp(200);
    tgt = slot_with_hp(200);
    // The cap and bit 26 live in the session's general words, not in the records, so a row that
    // sets them would otherwise change all the rows after it.
    gen()[63] = 0;
    set_general_bit(26, false);
    r.set(*this);
    // Made anew for each row, so that every row starts at the first of the three draws however
    // many the row before it used.
    testkit::ScriptedRandom dice({0.5, 0.5, 0.0});  // the hit test's two, then the spread
    // Three targets by default shows that the count matters only to an attack that divides its
    // damage: the other rows still expect the full amount.
    EXPECT_EQ(hit(r.result ? 3 : 1), r.result);
    if (r.result == 2) {
      EXPECT_EQ(amount, r.amount);
    }
    // The row with stat 40 is limited to 15 here, just as inflict is expected to do, and its 100
    // comes off the register's 1000.
    const int s = std::clamp(attack.target_stat(), 0, 15);
    EXPECT_EQ(tgt.cur_stat[0], r.hp_after);
    if (s == 15) {
      EXPECT_EQ(stat, 15);
      EXPECT_EQ(tgt.cur_stat[15], 900);
    }
    // The damage moves to stat 1, where 150 - 100 leaves 50, while the HP checked above stay
    // whole.
    if (attack.damage_mp()) {
      EXPECT_EQ(stat, 1);
      EXPECT_EQ(tgt.cur_stat[1], 50);
    }
  }
}

TEST_F(Inflict, DivisionRoundsHalvesToEven) {
  attack.flags_a[1] = true;
  // The extra percentages leave 5 and 7 of the 100. Halved, 2.5 goes down to 2 and 3.5 up to 4;
  // rounding halves up would give 3 for the first.
  for (auto [extra, want] : {std::pair{-95, 2}, {-93, 4}}) {  // 5 / 2 and 7 / 2
    attack.values_a[8] = extra;
    tgt = slot_with_hp(200);
    EXPECT_EQ(hit(2), 2);
    EXPECT_EQ(amount, want) << extra;
  }
}

TEST_F(Inflict, AMissTouchesNothingButTheHarmText) {
  attack.values_a[2] = 0;  // attacker AIM 0 against DODGE 100
  tgt.cur_stat[5] = 100;
  tgt.harm_text = "old";
  const auto stats = tgt.cur_stat;
  testkit::ScriptedRandom dice;
  EXPECT_EQ(hit(), 1);
  EXPECT_EQ(tgt.cur_stat, stats);
  EXPECT_EQ(tgt.harm_text, "");
  EXPECT_EQ(tgt.harm_ticks, 30);
  // The attempt is noted in attacked, but the target does not learn of an attacker and the
  // attacker is not credited with a hit.
  EXPECT_EQ(tgt.last_attacker, -1);
  EXPECT_FALSE(att.last_hit);
  EXPECT_TRUE(att.attacked[5]);
}

// Math 4 skips the damage step, yet the hit still counts: the cure of the register and the
// attacker's bookkeeping take place.
TEST_F(Inflict, MathFourStillCuresAndNamesTheAttack) {
  attack.values_a[1] = 4;
  attack.flags_d[6] = true;   // show the attack's name
  attack.flags_h[10] = true;  // cure poison
  tgt.cur_stat[12] = 3;
  // With no damage number to show, the old text is kept and the attack's name is added after a
  // space.
  tgt.harm_text = "12";
  EXPECT_EQ(hit(), 2);
  EXPECT_EQ(tgt.cur_stat[12], 1000);
  EXPECT_EQ(tgt.harm_text, "12 Cure");
  EXPECT_EQ(tgt.last_attacker, 0);
  EXPECT_TRUE(att.last_hit);
}

// The hits build on each other: the first takes the target from 200 to 100, the cure brings it
// back to 200, and the settings made for one hit stay for the next.
TEST_F(Inflict, TheBookkeepingAndTheHarmText) {
  EXPECT_EQ(hit(), 2);
  EXPECT_EQ(tgt.harm_text, "100");
  EXPECT_EQ(tgt.harm_colour, 100 + 38);
  EXPECT_TRUE(tgt.harmed_by[0]);
  EXPECT_EQ(tgt.last_harmed_by, 0);
  EXPECT_EQ(tgt.last_damage_taken, 100);
  EXPECT_EQ(att.last_damage_dealt, 100);
  attack.flags_a[0] = true;  // now a cure of 100 on 100 of 200
  EXPECT_EQ(hit(), 2);
  EXPECT_EQ(tgt.harm_text, "+100");
  EXPECT_EQ(tgt.harm_colour, 100 + 39);
  EXPECT_TRUE(tgt.cured_by[0]);
  EXPECT_EQ(tgt.last_cure_taken, 100);
  // An attack's own colour is stored one higher than the colour meant, so 7 shows as 6. While it
  // was unset, the hits above took theirs from the interface colours.
  attack.values_c[0] = 7;  // its own colour 6
  EXPECT_EQ(hit(), 2);
  EXPECT_EQ(tgt.harm_colour, 6);
  attack.flags_d[7] = true;  // hidden
  tgt.cur_stat[0] = 10;
  EXPECT_EQ(hit(), 2);
  EXPECT_EQ(tgt.harm_text, "");
}

TEST_F(Inflict, AbsorbingGivesTheAttackerItsShare) {
  attack.flags_a[2] = true;
  // Half of the 100 dealt goes to the attacker: 100 + 50 = 150, shown over the attacker as a cure
  // with its own colour entry, 40.
  attack.float_b = 0.5f;
  att.cur_stat[0] = 100;
  EXPECT_EQ(hit(), 2);
  EXPECT_EQ(tgt.cur_stat[0], 100);
  EXPECT_EQ(att.cur_stat[0], 150);
  EXPECT_EQ(att.harm_text, "+50");
  EXPECT_EQ(att.harm_colour, 100 + 40);
  // The second hit still harms the target, but a NaN share adds nothing and the attacker stays at
  // 150.
  attack.float_b = kNaN;  // gains nothing, no crash
  EXPECT_EQ(hit(), 2);
  EXPECT_EQ(att.cur_stat[0], 150);
}

TEST_F(Inflict, StoredTargetsAndTheirSide) {
  attack.flags_d[3] = true;
  attack.target_class = 4;
  EXPECT_EQ(hit(), 2);
  EXPECT_TRUE(att.stored_targets[5]);
  EXPECT_TRUE(att.stored_target_side);
  // Flag 3 stores the target and flag 4 removes it. The side is cleared with it although the
  // target class is still 4.
  attack.flags_d[4] = true;
  attack.flags_d[3] = false;
  EXPECT_EQ(hit(), 2);
  EXPECT_FALSE(att.stored_targets[5]);
  EXPECT_FALSE(att.stored_target_side);
}

TEST_F(Inflict, RegisterOverflowAndAboveMaximum) {
  attack.values_a[15] = 12;  // the poison register, cured by 100
  attack.flags_a[0] = true;
  attack.flags_h[1] = true;
  // 950 + 100 passes the register's 1000 by 50, and flags_h[1] sends that excess to stat 13: 1000
  // - 50 = 950.
  tgt.cur_stat[12] = 950;
  EXPECT_EQ(hit(), 2);
  EXPECT_EQ(tgt.cur_stat[12], 1000);
  EXPECT_EQ(tgt.cur_stat[13], 950);  // the 50 over went off the other register
  // Allowed above the maximum only off the registers.
  attack = hundred_hp_attack();
  attack.flags_a[0] = true;
  // Lets a cure go past the maximum. The HP were not touched by the first hit, so 200 + 100 gives
  // 300.
  attack.flags_f[1] = true;
  EXPECT_EQ(hit(), 2);
  EXPECT_EQ(tgt.cur_stat[0], 300);
}

TEST_F(Inflict, HostileSettingsAreLoggedAndGoOn) {
  attack.values_a[3] = 99;
  // An unknown base stat falls back to the attacker's stat 2, so the 40 set here comes out as the
  // amount.
  att.cur_stat[2] = 40;
  EXPECT_EQ(hit(), 2);
  EXPECT_EQ(amount, 40);
  EXPECT_TRUE(world.sink.has(ErrorLevel::DebugLine, "Unknown base stat 99 for attack 5"));
  attack.values_a[2] = 9;
  attack.base_acc_stat = 600;
  attack.base_dog_stat = 512;
  attack.floats_a[0] = attack.floats_a[1] = 1.0f;
  // The dice are not scripted, so both a hit and a miss are accepted; only a failure would be
  // wrong.
  EXPECT_NE(hit(), 0);
  EXPECT_TRUE(world.sink.has(ErrorLevel::DebugLine, "Invalid Base ACC stat"));
  EXPECT_TRUE(world.sink.has(ErrorLevel::DebugLine, "Invalid Base DOG stat"));
  // Slot numbers past the twelve, a huge randomness and element count.
  attack = hundred_hp_attack();
  attack.value_337 = std::numeric_limits<std::int32_t>::max();
  gen()[89] = 1000;
  // The slot numbers, the element count and the target count are all out of range at once. The
  // spread is random here, so only the limits of the HP can be checked, not an exact value.
  EXPECT_EQ(inflict(amount, stat, -3, 99, att, tgt, attack, -7), 2);
  EXPECT_GE(tgt.cur_stat[0], 0);
  EXPECT_LE(tgt.cur_stat[0], 200);
}

TEST(TargetClasses, WhoIsReachedWhenNoLongerShown) {
  AttackData a;
  struct Row {
    int cls, slot;
    // For class 9 the flag alone decides. The unknown class 99 and class 0 say no even with the
    // flag set, and slot -1 belongs to no class.
    bool flag, want;
  } rows[] = {{4, 0, false, true},  {4, 4, false, false}, {10, 3, false, true}, {9, 1, false, false},
              {9, 1, true, true},   {14, 11, false, true}, {15, 4, false, true}, {16, 3, false, false},
              {99, 0, true, false}, {0, 0, true, false},   {4, -1, false, false}};
  for (const Row& r : rows) {
    a.target_class = r.cls;
    EXPECT_EQ(target_class_includes_slot(r.slot, a, r.flag), r.want) << r.cls << " " << r.slot;
  }
}

TEST(StatChange, LimitedAndRounded) {
  // The change is subtracted, so a positive one lowers the stat. 100 - 30.5 = 69.5 and 100 - 29.5
  // = 70.5 both round to the even 70. Results are held within 16 bits, and a NaN leaves the stat
  // as it was.
  EXPECT_EQ(stat_after_change(100, 30.5), 70);  // 69.5 to even
  EXPECT_EQ(stat_after_change(100, 29.5), 70);
  EXPECT_EQ(stat_after_change(-30000, 5000), -32768);
  EXPECT_EQ(stat_after_change(30000, -5000), 32767);
  EXPECT_EQ(stat_after_change(5, std::nan("")), 5);
}

}  // namespace
