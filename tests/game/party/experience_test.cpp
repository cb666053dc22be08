// Experience and levels on a game of two heroes: hero 0 (HP 10 at level 0,
// 110 at the top; MP 5 and 55; attack 3 and 103) whose list 0 teaches
// attack 5 at level 0 and attack 6 at level 3; hero 1 with the same
// curves. The level cap is 99 unless a case says otherwise.
#include "game/party/experience.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/party/hero_levels.h"
#include "game/party/party.h"
#include "game/world_test_util.h"
#include "gamedata/heroes.h"
#include "gamedata/heroservices.h"
#include "gamedata/session.h"
#include "kit/limited_run.h"
#include "script/run_test_util.h"

namespace {

constexpr int kAttack = 2;

struct Experience : ::testing::Test {
  void SetUp() override {
    gen()[35] = 1;
    gen()[87] = 99;
    gen()[191] = 99;
    for (int id = 0; id <= 1; ++id) {
      HeroDefinition d(id);
      d.name = "Hero " + std::to_string(id);
      d.stats_at_zero[0] = 10;
      d.stats_at_max[0] = 110;
      d.stats_at_zero[1] = 5;
      d.stats_at_max[1] = 55;
      d.stats_at_zero[kAttack] = 3;
      d.stats_at_max[kAttack] = 103;
      d.spell_lists[0][0] = {5, 1};
      d.spell_lists[0][1] = {6, 4};
      save_hero_definition(d, id);
    }
    install_party_hooks();
  }
  // A hero as addhero leaves it at level lev, with hp current HP.
  static HeroState& place(int slot, int id, int lev, int hp = 1) {
    HeroState& h = party()[slot];
    h.id = id;
    h.lev = lev;
    h.exp = 0;
    h.exp_mult = 0.2;
    h.exp_next = exp_for_level(lev + 1, 0.2);
    for (int i = 0; i < 3; ++i) {
      const int low = i == 0 ? 10 : i == 1 ? 5 : 3;
      h.stats.base[std::size_t(i)] = stat_at_level(lev, low, low + 100 - (i == 1 ? 50 : 0));
    }
    recompute_hero_max_stats(slot);
    h.stats.cur = h.stats.max;
    h.stats.cur[0] = hp;
    return h;
  }
  worldtest::WorldScope world;
};

// The climb as it is described, a level at a time.
struct Climb {
  std::int64_t lev, exp, exp_next, lev_gain;
  bool operator==(const Climb&) const = default;
};
void PrintTo(const Climb& c, std::ostream* os) {
  *os << "level " << c.lev << " exp " << c.exp << " next " << c.exp_next << " gain " << c.lev_gain;
}
Climb climb_by_hand(std::int32_t lev, std::int64_t exp, double mult, std::int32_t cap) {
  Climb c{lev, exp, exp_for_level(lev + 1, mult), 0};
  while (c.exp >= c.exp_next) {
    c.exp -= c.exp_next;
    c.lev_gain++;
    c.lev++;
    c.exp_next = exp_for_level(std::int32_t(c.lev + 1), mult);
    if (c.lev >= cap) {
      c.exp = 0;
      break;
    }
  }
  return c;
}

TEST_F(Experience, AHeroClimbsAsManyLevelsAsTheExperienceBuysUpToTheCap) {
  struct Case {
    double mult;
    int lev, cap, amount;
  } cases[] = {
      {0.2, 5, 99, 0},       {0.2, 5, 99, 88},        {0.2, 5, 99, 89},     {0.2, 5, 99, 5000},
      {0.2, 5, 10, 5000000}, {0.2, 0, 99, 2000000000}, {0.0, 3, 1000, 100000}, {-0.5, 2, 500, 1234},
      // Curves that settle on 5 or swing between a cost and a payment.
      {-1.0, 1, 2000, 7777}, {-2.0, 1, 1500, 31},     {-2.0, 1, 1500, 29},  {-3.0, 4, 300, 0},
      {-1.5, 0, 800, 40},    {0.2, 5, 99, -50},
  };
  for (const Case& c : cases) {
    gen()[87] = c.cap;
    gen()[191] = 99999;
    HeroState& h = place(0, 0, c.lev);
    h.exp_mult = c.mult;
    h.exp_next = exp_for_level(c.lev + 1, c.mult);
    const Climb want = climb_by_hand(c.lev, c.amount, c.mult, c.cap);
    EXPECT_TRUE(give_hero_experience(0, c.amount));
    EXPECT_EQ((Climb{h.lev, h.exp, h.exp_next, h.lev_gain}), want)
        << "mult " << c.mult << " level " << c.lev << " cap " << c.cap << " amount " << c.amount;
  }
}

TEST_F(Experience, NoExperienceForAnEmptySlotOrAHeroAtTheCap) {
  gen()[191] = 10;  // the lower of the two words
  EXPECT_EQ(level_cap(), 10);
  HeroState& h = place(2, 0, 10);
  h.lev_gain = 4;
  EXPECT_FALSE(can_gain_level(2));
  EXPECT_FALSE(give_hero_experience(2, 1000));
  EXPECT_EQ(h.lev_gain, 0);
  EXPECT_EQ(h.exp, 0);
  EXPECT_FALSE(give_hero_experience(3, 10));
  EXPECT_FALSE(give_hero_experience(-1, 10));
  EXPECT_FALSE(give_hero_experience(41, 10));
  EXPECT_FALSE(can_gain_level(41));
  place(3, 1, 9);
  EXPECT_TRUE(can_gain_level(3));
}

TEST_F(Experience, TheHighestLevelCapIsReachedAtOnce) {
  const testkit::LimitedRun run = testkit::run_limited_checks(
      [] {
        gen()[87] = gen()[191] = std::numeric_limits<std::int32_t>::max();
        // 5 a level from level 2 on: 400 million levels.
        HeroState& h = place(0, 0, 1);
        h.exp_mult = -1.0;
        h.exp_next = exp_for_level(2, -1.0);
        EXPECT_TRUE(give_hero_experience(0, 2000000003));
        EXPECT_EQ(h.lev, 400000001);
        EXPECT_EQ(h.lev_gain, 400000000);
        EXPECT_EQ(h.exp, 3);
        // Levels that pay more than they cost climb to the cap: -55, 115,
        // ... until the cap turns the swing into 1000000, -1999995, ...
        HeroState& g = place(1, 1, 1);
        g.exp_mult = -3.0;
        g.exp_next = exp_for_level(2, -3.0);
        EXPECT_TRUE(give_hero_experience(1, 2000000000));
        EXPECT_EQ(g.lev, std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ(g.exp, 0);
      },
      testkit::kHostileAddressSpace, 5);
  EXPECT_TRUE(run.passed()) << run.how;
}

TEST_F(Experience, ALevelChangeMovesTheStatsAlongTheCurveAndRefills) {
  HeroState& h = place(0, 0, 1, 3);
  h.stats.base[kAttack] += 7;  // a script's raise survives the level change
  h.stats.cur[1] = 0;
  h.lev = 4;
  h.lev_gain = 3;
  h.learnt_spells[0] = 0xFFFF;
  apply_hero_level_change(0, false);
  EXPECT_EQ(h.stats.base[0], stat_at_level(4, 10, 110));
  EXPECT_EQ(h.stats.base[kAttack], stat_at_level(4, 3, 103) + 7);
  EXPECT_EQ(h.stats.cur[0], h.stats.max[0]);
  EXPECT_EQ(h.stats.cur[1], h.stats.max[1]);
  EXPECT_EQ(h.stats.cur[kAttack], h.stats.max[kAttack]);
  EXPECT_EQ(h.level_mp, (std::array<std::int32_t, 8>{3, 2, 0, 0, 0, 0, 0, 0}));
  // Both entries were empty and are due by level 4: both are new.
  EXPECT_EQ(h.spell_lists[0][0], 5);
  EXPECT_EQ(h.spell_lists[0][1], 6);
  EXPECT_EQ(h.learnt_spells[0], 3);
  // Bitsets 2 and 3 keep HP and MP; no level gained changes nothing else.
  scripttest::set_general_bitset(2, true);
  scripttest::set_general_bitset(3, true);
  h.stats.cur[0] = 1;
  h.stats.cur[1] = 1;
  h.lev = 5;
  h.lev_gain = 1;
  apply_hero_level_change(0, false);
  EXPECT_EQ(h.stats.cur[0], 1);
  EXPECT_EQ(h.stats.cur[1], 1);
  EXPECT_EQ(h.level_mp, (std::array<std::int32_t, 8>{3, 2, 0, 0, 0, 0, 0, 0}));
  h.learnt_spells[0] = 1;
  h.lev_gain = 0;
  const HeroStats before = h.stats;
  apply_hero_level_change(0, false);
  EXPECT_EQ(h.learnt_spells[0], 0);
  EXPECT_EQ(h.stats.base, before.base);
}

TEST_F(Experience, SharesFollowTheWeightsOfTheParty) {
  struct Case {
    const char* what;
    bool dead_share, undivided;
    int reserve_percent, locked_percent;
    int amount, share;
    std::vector<int> exp;  // slots 0, 1, 4, 5
  } cases[] = {
      // Slot 1 is dead: the living active hero gets it all.
      {"dead left out", false, false, 0, 0, 20, 20, {20, 0, 0, 0}},
      {"dead share", true, false, 0, 0, 20, 10, {10, 10, 0, 0}},
      {"undivided", false, true, 0, 0, 20, 20, {20, 0, 0, 0}},
      {"undivided with the dead", true, true, 0, 0, 20, 20, {20, 20, 0, 0}},
      // Weights 1 + 0.5 + 0.25: 21 / 1.75 = 12.
      {"reserve", false, false, 50, 25, 21, 12, {12, 0, 6, 3}},
      // 5 / 2 = 2.5 rounds to the even 2.
      {"halves to even", true, false, 0, 0, 5, 2, {2, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    scripttest::set_general_bitset(19, c.dead_share);
    scripttest::set_general_bitset(30, c.undivided);
    gen()[90] = c.reserve_percent;
    gen()[91] = c.locked_percent;
    place(0, 0, 20);
    place(1, 1, 20, 0);
    place(4, 0, 20);
    place(5, 1, 20).locked = -1;
    for (int s : {0, 1, 4, 5}) party()[s].lev_gain = 9;
    EXPECT_EQ(distribute_party_experience(c.amount), c.share) << c.what;
    std::vector<int> got;
    for (int s : {0, 1, 4, 5}) {
      got.push_back(party()[s].exp);
      EXPECT_EQ(party()[s].lev_gain, 0) << c.what << " slot " << s;
    }
    EXPECT_EQ(got, c.exp) << c.what;
  }
}

TEST_F(Experience, APartyAtTheCapSharesNothing) {
  gen()[87] = 20;
  place(0, 0, 20);
  place(1, 1, 20);
  EXPECT_EQ(distribute_party_experience(500), 0);
  EXPECT_EQ(party()[0].exp, 0);
  // Levels bought by the share update the stats at once.
  gen()[87] = 99;
  HeroState& h = place(2, 0, 0, 10);
  EXPECT_EQ(distribute_party_experience(30 * 3), 30);
  EXPECT_EQ(h.lev, 1);
  EXPECT_EQ(h.stats.base[0], stat_at_level(1, 10, 110));
  EXPECT_EQ(h.stats.cur[0], h.stats.max[0]);
  // A weight large enough to pass the 32-bit range gives the most there is.
  gen()[90] = 1000000;
  place(4, 1, 0);
  party()[0].id = party()[1].id = party()[2].id = -1;
  scripttest::set_general_bitset(30, true);
  distribute_party_experience(2000000000);
  EXPECT_EQ(party()[4].lev, 99);
}

}  // namespace
