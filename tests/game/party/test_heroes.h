// The hero records the party's tests and the save tests build their games
// on, and a party slot compared field by field.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game/game_state.h"
#include "gamedata/heroes.h"

namespace partytest {

// Hero n of 0-3: name "Hero n", default level n (hero 3: -1, the party's
// mean), HP 10 + n at level 0 and 110 + n at the top, default weapon item
// n, experience multiplier 0.2, element factors 0.5 and 2; `more` sets
// what else a test needs of hero n before it is saved.
inline void save_test_heroes(const std::function<void(HeroDefinition&, int id)>& more) {
  for (int id = 0; id <= 3; ++id) {
    HeroDefinition h(id);
    h.name = "Hero " + std::to_string(id);
    h.default_level = id == 3 ? -1 : id;
    h.stats_at_zero[0] = 10 + id;
    h.stats_at_max[0] = 110 + id;
    h.default_weapon = id;
    h.exp_mult = 0.2;
    h.elements = {};
    h.elements[0] = 0.5f;
    h.elements[1] = 2.0f;
    more(h, id);
    save_hero_definition(h, id);
  }
}

inline void expect_same_hero(const HeroState& a, const HeroState& b, int slot) {
  SCOPED_TRACE("party slot " + std::to_string(slot));
  EXPECT_EQ(a.id, b.id);
  if (a.id < 0 && b.id < 0) return;
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.locked, b.locked);
  EXPECT_EQ(a.stats.cur, b.stats.cur);
  EXPECT_EQ(a.stats.max, b.stats.max);
  EXPECT_EQ(a.stats.base, b.stats.base);
  EXPECT_EQ(a.spell_lists, b.spell_lists);
  EXPECT_EQ(a.level_mp, b.level_mp);
  EXPECT_EQ(a.equipment, b.equipment);
  EXPECT_EQ(a.lev, b.lev);
  EXPECT_EQ(a.lev_gain, b.lev_gain);
  EXPECT_EQ(a.exp, b.exp);
  EXPECT_EQ(a.exp_next, b.exp_next);
  EXPECT_EQ(a.exp_mult, b.exp_mult);
  EXPECT_EQ(a.def_wep, b.def_wep);
  EXPECT_EQ(a.in_battle.pic, b.in_battle.pic);
  EXPECT_EQ(a.in_battle.pal, b.in_battle.pal);
  EXPECT_EQ(a.walkabout.pic, b.walkabout.pic);
  EXPECT_EQ(a.walkabout.pal, b.walkabout.pal);
  EXPECT_EQ(a.portrait.pic, b.portrait.pic);
  EXPECT_EQ(a.portrait.pal, b.portrait.pal);
  EXPECT_EQ(a.elements, b.elements);
  EXPECT_EQ(a.hand[0], b.hand[0]);
  EXPECT_EQ(a.hand[1], b.hand[1]);
  EXPECT_EQ(a.hand_set_by_script, b.hand_set_by_script);
}

}  // namespace partytest
