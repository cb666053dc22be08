// What an attack costs: the focus rule, each part of the cost text alone
// and together, and a party hero's text with hostile levels.
#include "menus/cost_texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/battle_math/battle_test_util.h"
#include "game/battle_math/focus_cost.h"
#include "game/game_state.h"
#include "game/world_test_util.h"
#include "gamedata/attacks.h"
#include "gamedata/items.h"
#include "gamedata/names.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "menus/captions.h"

namespace {

// The reduction is rounded down, not the result: 10 at 33 percent loses floor(3.3) = 3 and costs
// 7, while -10 loses floor(-3.3) = -4 and becomes -6. A focus of zero or less changes nothing, and
// one above 100 turns the cost negative. INT_MAX at 200 needs more than 32 bits on the way.
TEST(FocusCost, FocusTakesItsPercentRoundedDown) {
  worldtest::WorldScope world;
  struct Row {
    int cost, focus, want;
  } rows[] = {{10, 50, 5},  {10, 33, 7},   {10, 0, 10},        {10, -5, 10}, {-10, 33, -6},
              {10, 100, 0}, {10, 1000, -90}, {INT_MAX, 200, -INT_MAX}, {0, 50, 0}};
  for (const Row& r : rows) EXPECT_EQ(focuscost(r.cost, r.focus), r.want) << r.cost << " " << r.focus;
  // With general bit 52 set, focus no longer lowers the cost.
  battletest::set_general_bit(52);
  EXPECT_EQ(focuscost(10, 50), 10);
}

struct CostText : ::testing::Test {
  // The names are looked up rather than written out, so the expected texts follow whatever the
  // stat names are in this world.
  void SetUp() override {
    std::vector<std::string> names;
    get_stat_names(names);
    hp = names.at(0);
    mp = names.at(1);
  }
  worldtest::WorldScope world;
  AttackData attack;
  std::string hp, mp;
};

// After the attack, the arguments are focus, current and maximum MP, then the attack's list kind,
// its level and the MP left at that level.
TEST_F(CostText, EachPartAndTheirOrder) {
  attack.values_a[5] = 5;  // MP
  EXPECT_EQ(attack_cost_text(attack, 0, 20, 30, 0, 0, 0), "5 " + mp + " 20/30");
  EXPECT_EQ(attack_cost_text(attack, 50, 20, 30, 0, 0, 0), "3 " + mp + " 20/30");  // 5 - floor(2.5)
  attack.values_a[5] = -4;
  // A negative cost is a gain and is shown with a plus sign.
  EXPECT_EQ(attack_cost_text(attack, 0, 1, 2, 0, 0, 0), "+4 " + mp + " 1/2");
  attack = AttackData{};
  EXPECT_EQ(attack_cost_text(attack, 0, 20, 30, 0, 0, 0), "");
  attack.values_a[6] = -7;       // HP given
  attack.values_a[7] = 250;      // money
  attack.pairs[1][0] = 0;        // no item: no part
  attack.pairs[1][1] = 3;
  attack.values_a[5] = 2;
  // The parts come in the order money, HP, MP, level MP. Level 2 is counted from zero and is shown
  // as 3.
  EXPECT_EQ(attack_cost_text(attack, 0, 9, 9, 1, 2, 4),
            format_money("250") + " +7 " + hp + " 2 " + mp + " 9/9 Level MP 3: 4");
  attack.values_a[7] = INT_MIN;  // no overflow on the sign
  EXPECT_EQ(attack_cost_text(attack, 0, 9, 9, 0, 0, 0).substr(0, 1), "+");
}

// Item numbers in the pairs are one above the record number, so 3 names the record saved as 2. The
// sign of the count separates taking from giving: 2 gives "Herb" with 2, and -1 gives "+Herb" with
// 1.
TEST_F(CostText, ItemsTakenAndGiven) {
  SETBINSIZE(binITM, 480);
  gen()[82] = 3;
  std::vector<int> w(item_array_size(), 0);
  w[0] = 4;
  for (int i = 0; i < 4; i++) w[1 + i] = "Herb"[i];
  saveitemdata(w, 2);
  attack.pairs[0][0] = 3, attack.pairs[0][1] = 2;
  attack.pairs[1][0] = 3, attack.pairs[1][1] = 0;  // no count: no part
  attack.pairs[2][0] = 3, attack.pairs[2][1] = -1;
  // The literals are split because a hex escape takes in every hex digit after it, and \x012 would
  // be read as one character.
  EXPECT_EQ(attack_cost_text(attack, 0, 0, 0, 0, 0, 0), "Herb\x01" "2 +Herb\x01" "1");
}

// The part appears only for kind 1 with a level of zero or more. The shown level is one higher, so
// INT_MAX must be widened before adding.
TEST_F(CostText, LevelMpOnlyForItsListKindAndLevels) {
  struct Row {
    int kind, level;
    std::string want;
  } rows[] = {{1, 0, "Level MP 1: 6"},  {1, -5, ""},  {0, 3, ""},  {2, 0, ""},
              {1, INT_MAX, "Level MP 2147483648: 6"}};
  for (const Row& r : rows) EXPECT_EQ(attack_cost_text(attack, 0, 0, 0, r.kind, r.level, 6), r.want) << r.level;
}

// The hero's own stats supply the numbers: focus 50 halves the 10 MP to 5. Level 7 reads the
// eighth level_mp entry, 9, while levels beyond the filled ones show 0. Party slots 41 and -1 give
// an empty text.
TEST_F(CostText, AHeroesFocusMpAndLevelMp) {
  HeroState& h = party()[1];
  h.id = 0;
  h.stats.cur[10] = 50;
  h.stats.cur[1] = 12;
  h.stats.max[1] = 20;
  h.level_mp = {2, 0, 0, 0, 0, 0, 0, 9};
  attack.values_a[5] = 10;
  EXPECT_EQ(hero_stat_text(attack, 1, 0, 0), "5 " + mp + " 12/20");
  EXPECT_EQ(hero_stat_text(attack, 1, 1, 7), "5 " + mp + " 12/20 Level MP 8: 9");
  EXPECT_EQ(hero_stat_text(attack, 1, 1, 8), "5 " + mp + " 12/20 Level MP 9: 0");
  EXPECT_EQ(hero_stat_text(attack, 1, 1, -5), "5 " + mp + " 12/20");
  EXPECT_EQ(hero_stat_text(attack, 1, 1, INT_MAX), "5 " + mp + " 12/20 Level MP 2147483648: 0");
  EXPECT_EQ(hero_stat_text(attack, 41, 0, 0), "");
  EXPECT_EQ(hero_stat_text(attack, -1, 0, 0), "");
}

}  // namespace
