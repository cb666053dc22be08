// Small battle records for the hit and cost tests: an attack that always
// hits for 100 HP without spread, two slots of 200 HP, a party hero, and
// the general bits by number.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "game/battle_math/inflict.h"
#include "game/game_state.h"
#include "gamedata/attacks.h"
#include "gamedata/session.h"

namespace battletest {

// Bit n of the general bit set: words 101, 177-178, then 222 on.
inline void set_general_bit(int bit, bool on = true) {
  const int word = bit < 16 ? 101 : bit < 48 ? 177 + (bit - 16) / 16 : 222 + (bit - 48) / 16;
  const int b = (bit < 16 ? bit : bit < 48 ? bit - 16 : bit - 48) % 16;
  if (on) gen()[word] |= 1 << b;
  else gen()[word] &= ~(1 << b);
}

inline AttackData hundred_hp_attack() {
  AttackData a;
  a.id = 5;
  a.name = "Cure";
  a.values_a[1] = 3;  // damage math 3: the attack value alone
  a.values_a[2] = 3;  // aim math 3: always hits
  a.values_a[3] = 5;  // base stat 5: 100
  a.value_337 = 0;    // no randomness
  return a;
}

inline BattleSlot slot_with_hp(int hp, int max_hp = 200) {
  BattleSlot s;
  s.cur_stat.fill(10);
  s.max_stat.fill(10);
  s.cur_stat[0] = hp;
  s.max_stat[0] = max_hp;
  for (int r = 12; r < 16; r++) s.cur_stat[r] = s.max_stat[r] = 1000;
  return s;
}

// Party slot slot holds hero id slot, "Hero<slot>", unequipped, every stat
// 10 but HP hp of 100.
inline void put_hero(int slot, int hp) {
  HeroState& h = party()[slot];
  h.id = slot;
  h.name = "Hero" + std::to_string(slot);
  h.equipment = {-1, -1, -1, -1, -1};
  for (int i = 0; i < kStatCount; i++) h.stats.base[i] = h.stats.cur[i] = h.stats.max[i] = 10;
  h.stats.cur[0] = hp;
  h.stats.base[0] = h.stats.max[0] = 100;
}

// An attack record that cures one hero by the caster's HP without spread
// (damage and aim math 3, base stat 2, word 20 bit 0 cure, word 23 bit 13
// no randomness), of target setting setting (word 4), at least words
// long for the words the caller adds.
inline std::vector<int> cure_attack_record(int setting = 0, int words = 0) {
  std::vector<int> w(std::size_t(std::max(attack_array_size(), words)), 0);
  w[4] = setting;
  w[5] = 3;
  w[6] = 3;
  w[7] = 2;
  w[20] = 1;
  w[23] = 1 << 13;
  return w;
}

}  // namespace battletest
