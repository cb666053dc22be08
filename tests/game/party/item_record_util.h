// Item records for tests that write their own small games (header only:
// every test file is its own program).
#pragma once

#include <string>
#include <vector>

#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"

namespace itemtest {

constexpr int kItemWords = 240;

// The name, the equipment slot bits of word 239 and the heroes that may
// equip it; a hero whose bit lies past the record gets none.
inline std::vector<int> item_record(const std::string& name, int slot_bits, const std::vector<int>& heroes) {
  std::vector<int> r(kItemWords, 0);
  r[0] = int(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) r[1 + i] = name[i];
  r[239] = slot_bits;
  for (int h : heroes) {
    const int word = h < 64 ? 66 + h / 16 : 211 + (h - 64) / 16;
    if (word < kItemWords) r[std::size_t(word)] |= 1 << (h % 16);
  }
  return r;
}

// Items 0-3 of the equipment tests' game: 0 "Stick" (weapon, attack +5),
// 1 "Sword" (weapon, attack +10, HP +20, speed -2), 2 "Helm" (slot 1,
// HP +30), 3 "Crown" (slot 4, for hero 70 only); all but the Crown for
// hero 0. Stacks of 10.
inline void write_equipment_items() {
  constexpr int kHP = 0, kAttack = 2, kSpeed = 4, kBonus = 54;
  gen()[82] = 3;
  gen()[193] = 10;
  SETBINSIZE(binITM, kItemWords * 2);
  std::vector<int> stick = item_record("Stick", 1, {0}), sword = item_record("Sword", 1, {0}),
                   helm = item_record("Helm", 2, {0}), crown = item_record("Crown", 16, {70});
  stick[kBonus + kAttack] = 5;
  sword[kBonus + kAttack] = 10;
  sword[kBonus + kHP] = 20;
  sword[kBonus + kSpeed] = -2;
  helm[kBonus + kHP] = 30;
  saveitemdata(stick, 0);
  saveitemdata(sword, 1);
  saveitemdata(helm, 2);
  saveitemdata(crown, 3);
}

}  // namespace itemtest
