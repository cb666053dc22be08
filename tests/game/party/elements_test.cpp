// Elemental damage: the three ways of combining multipliers, and a party
// hero's multipliers from its own and its equipment's on a game of one
// item (the older bits: weak to element 0, strong against element 1).
#include "game/party/elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/game_state.h"
#include "game/world_test_util.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "kit/limited_run.h"

namespace {

// Checks the combining formulas on plain lists first, then the same arithmetic through a hero and
// an item record. NaN marks a multiplier that is not there, such as an empty equipment slot, and
// must drop out of the result instead of spreading through it.
const float kNone = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Formula 0 multiplies a resistance by a boost: 0.5 gives a ramp of 0.5 / 0.76 = 0.658, so (1 -
// 0.579) * 1.658 = 0.698. Formula 1 is the product. Formula 2 adds the distances from 1, so 2 and
// 0.5 give 1 + 1 - 0.5 = 1.5. With no finite value formula 0 yields 0 and the other two 1; an
// unknown formula yields 0.
TEST(Elements, TheThreeFormulasCountOnlyFiniteValues) {
  struct Case {
    std::vector<float> values;
    int formula;
    float want;
  } cases[] = {
      // An unequipped hero's own multiplier under the old formula.
      {{1.0f, kNone, kNone}, 0, 1.0f},
      {{0.5f, kNone, kNone}, 0, float((1 - 0.88 * (0.5 / 0.76)) * (1 + 0.5 / 0.76))},
      {{2.0f, 0.5f}, 0, float((1 - 0.88 * (0.5 / 0.76)) * (1 + 1.0))},
      {{0.06f, 1.0f}, 0, float((1 - 0.88) * (1 + 0.0) * 0.5)},
      {{-0.5f, 1.0f}, 0, -float((1 - 0.88 * (0.5 / 0.76)) * (1 + 0.5 / 0.76))},
      {{0.0f}, 0, 0.0f},
      {{kNone, kInf}, 0, 0.0f},
      {{}, 0, 0.0f},
      {{2.0f, -0.5f, kNone}, 1, -1.0f},
      {{2.0f, 0.5f, kInf}, 1, 1.0f},
      {{kNone}, 1, 1.0f},
      {{2.0f, 0.5f, -kInf}, 2, 1.5f},
      {{3.0f, -1.0f}, 2, 1.0f},
      {{kNone}, 2, 1.0f},
      {{2.0f}, 3, 0.0f},
      {{2.0f}, -1, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(combine_elemental_resists(c.values, c.formula), c.want)
        << "formula " << c.formula << " first " << (c.values.empty() ? 0 : c.values[0]);
}

// A ramp may run downwards, from 1 to 0.24, and is held within 0 to 1. The boost peaks at 0.24, is
// back to 0 at 1, then grows as x - 1.
TEST(Elements, RampsAndTheOldBoost) {
  struct Ramp {
    double x, low, high, want;
  } ramps[] = {{0.5, 0, 1, 0.5}, {-1, 0, 1, 0}, {2, 0, 1, 1}, {0, 0, 1, 0}, {1, 0, 1, 1},
               {0.5, 1, 0.24, 0.5 / 0.76}, {1, 1, 0.24, 0}, {0.24, 1, 0.24, 1}, {0.1, 1, 0.24, 1}};
  for (const Ramp& r : ramps) EXPECT_DOUBLE_EQ(ramp_between(r.x, r.low, r.high), r.want) << r.x << " " << r.low;
  struct Boost {
    double x, want;
  } boosts[] = {{0.0, 0}, {0.12, 0}, {0.18, 0.5}, {0.24, 1}, {0.62, 0.5}, {1.0, 0}, {3.0, 2}};
  for (const Boost& b : boosts) EXPECT_NEAR(legacy_resist_boost(b.x), b.want, 1e-12) << b.x;
}

struct HeroElements : ::testing::Test {
  void SetUp() override {
    gen()[82] = 0;
    gen()[89] = 3;
    gen()[88] = 1;
    SETBINSIZE(binITM, 480);
    // 240 words of two bytes fill the 480-byte record set above.
    std::vector<int> record(240, 0);
    record[70] = 1 | (1 << 9);  // element 0 doubled, element 1 x 0.12
    saveitemdata(record, 0);
    HeroState& h = party()[2];
    h.id = 0;
    h.elements[0] = 0.5f;
    h.elements[1] = 1.0f;
    h.elements[2] = 2.0f;
    // -1 is an empty slot; the second slot wears item 0.
    h.equipment = {-1, 0, -1, -1, -1};
  }
  worldtest::WorldScope world;
};

TEST_F(HeroElements, TheHeroAndItsEquipmentCombine) {
  std::vector<float> out(4, 7.0f);
  hero_elemental_resists(out, 2);
  // The results are products, as in formula 1: 0.5 * 2, then 1 * 0.12, then 2 * 1.
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], 0.12f);
  EXPECT_FLOAT_EQ(out[2], 2.0f);
  EXPECT_FLOAT_EQ(out[3], 7.0f);  // past the game's elements
  party()[2].equipment[1] = -1;
  gen()[88] = 0;
  hero_elemental_resists(out, 2);
  EXPECT_FLOAT_EQ(out[1], 1.0f);
}

TEST_F(HeroElements, AnElementCountWrittenByAScriptStopsAtSixtyFour) {
  const testkit::LimitedRun run = testkit::run_limited_checks([] {
    // The count is far beyond the 70 entries of out, so only the stop at 64 keeps the loops within
    // bounds.
    gen()[89] = std::numeric_limits<std::int32_t>::max();
    std::vector<float> out(70, 7.0f);
    hero_elemental_resists(out, 2);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[63], 0.0f);  // the hero's own 0, the item's 1
    EXPECT_FLOAT_EQ(out[64], 7.0f);
    std::vector<float> item;
    load_item_elementals(0, item);
    EXPECT_EQ(item.size(), 64u);
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

}  // namespace
