// Equipment on the four items of write_equipment_items, the Stick hero 0's
// default weapon. Hero 0 stands in
// party slot 0 with 100 HP, 20 MP and 7 attack of its own.
#include "game/party/equipment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/party/party.h"
#include "game/state/inventory.h"
#include "game/world_test_util.h"
#include "game/party/item_record_util.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"

namespace {

constexpr int kAttack = 2;

using itemtest::item_record;
using itemtest::kItemWords;

struct Equipment : ::testing::Test {
  void SetUp() override {
    itemtest::write_equipment_items();
    install_party_hooks();
    clear_inventory(inventory());
    HeroState& h = party()[0];
    h.id = 0;
    h.def_wep = 1;
    h.equipment = {0, -1, -1, -1, -1};
    h.stats.base[0] = 100;
    h.stats.base[1] = 20;
    h.stats.base[kAttack] = 7;
    h.stats.cur[0] = 100;
    h.stats.cur[1] = 20;
    refresh_hero_equipment_stats(0);
    world.sink.clear();
  }
  static const HeroStats& stats() { return party()[0].stats; }
  static const std::array<std::int32_t, 5>& slots() { return party()[0].equipment; }
  worldtest::WorldScope world;
};

TEST(EquipmentBits, SlotsAndHeroesComeFromTheirWords) {
  const std::vector<int> crown = item_record("Crown", 16 | 2, {0, 17, 63, 64, 70, 1023});
  struct Case {
    int hero;
    bool can;
  } heroes[] = {{0, true}, {1, false}, {17, true}, {63, true}, {64, true}, {65, false},
                {70, true}, {511, false}, {513, false}, {516, false}, {1023, false}, {5000, false},
                {-1, false}, {INT32_MIN, false}};
  // Heroes 512-527 would read word 239, the slot bits (1 and 4 set): no.
  // Hero 1023 needs word 270, past the record: no.
  for (const Case& c : heroes) EXPECT_EQ(hero_can_equip_item(crown, c.hero), c.can) << c.hero;
  const bool fits[] = {false, true, false, false, true};
  for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(item_equips_in_slot(crown, slot), fits[slot]) << slot;
  EXPECT_FALSE(item_equips_in_slot(crown, 5));
  EXPECT_FALSE(item_equips_in_slot(crown, -1));
  EXPECT_TRUE(item_is_equipment(crown));
  EXPECT_FALSE(item_is_equipment(item_record("Herb", 32, {0})));
  EXPECT_FALSE(item_equips_in_slot(std::vector<int>(10, -1), 0));
}

TEST_F(Equipment, TheDefaultWeaponNeverEntersTheInventory) {
  EXPECT_EQ(stats().max[kAttack], 12);
  getitem(1, 2);
  equip_hero_slot(1, 0, 0);
  EXPECT_EQ(slots()[0], 1);
  EXPECT_EQ(inventory_item_count(1), 1);
  EXPECT_EQ(inventory_item_count(0), 0);
  EXPECT_EQ(stats().max[kAttack], 17);
  EXPECT_EQ(stats().max[0], 120);
  // HP is not raised by a new maximum; attack is.
  EXPECT_EQ(stats().cur[0], 100);
  EXPECT_EQ(stats().cur[kAttack], 17);

  EXPECT_TRUE(unequip_hero_slot(0, 0, true, false));
  EXPECT_EQ(slots()[0], 0);
  EXPECT_EQ(inventory_item_count(1), 2);
  EXPECT_EQ(inventory_item_count(0), 0);
  EXPECT_EQ(stats().max[kAttack], 12);
  // Unequipping the default weapon itself gives nothing back.
  EXPECT_TRUE(unequip_hero_slot(0, 0, false, false));
  EXPECT_EQ(slots()[0], -1);
  EXPECT_EQ(inventory_item_count(0), 0);
  EXPECT_EQ(stats().max[kAttack], 7);
  // Restoring with the slot already empty does nothing.
  EXPECT_TRUE(unequip_hero_slot(0, 0, true, false));
  EXPECT_EQ(slots()[0], -1);
  EXPECT_TRUE(world.sink.empty());
}

// The stored number is the item + 1; 0 or less (a save may hold any
// number) is no weapon, and unequipping then restores nothing.
TEST_F(Equipment, TheDefaultWeaponOfAnyStoredNumber) {
  struct Case {
    int def_wep, item;
  } cases[] = {{1, 0}, {2, 1}, {0, -1}, {-5, -1}, {INT32_MIN, -1}, {INT32_MAX, INT32_MAX - 1}};
  for (const Case& c : cases) {
    HeroState& h = party()[0];
    h.def_wep = c.def_wep;
    EXPECT_EQ(default_weapon_item(h), c.item) << c.def_wep;
    if (c.item >= 0) continue;
    h.equipment[0] = 1;
    clear_inventory(inventory());
    EXPECT_TRUE(unequip_hero_slot(0, 0, true, false)) << c.def_wep;
    EXPECT_EQ(slots()[0], -1) << c.def_wep;
    EXPECT_EQ(inventory_item_count(1), 1) << c.def_wep;
  }
}

TEST_F(Equipment, AnItemReplacedGoesToTheInventoryAndCurrentHpFollowsItsMaximumDown) {
  getitem(2, 1);
  equip_hero_slot(2, 0, 1);
  EXPECT_EQ(inventory_item_count(2), 0);
  EXPECT_EQ(stats().max[0], 130);
  party()[0].stats.cur[0] = 125;
  party()[0].stats.cur[1] = 50;  // above its maximum too
  getitem(1, 1);
  equip_hero_slot(1, 0, 1);
  EXPECT_EQ(slots()[1], 1);
  EXPECT_EQ(inventory_item_count(2), 1);
  EXPECT_EQ(inventory_item_count(1), 0);
  // The helm's removal cut HP to 100 before the sword raised the maximum.
  EXPECT_EQ(stats().max[0], 120);
  EXPECT_EQ(stats().cur[0], 100);
  EXPECT_EQ(stats().cur[1], 20);
}

TEST_F(Equipment, AFullInventoryRefusesUnlessForced) {
  gen()[85] = 2;  // three slots
  getitem(1, 1);
  equip_hero_slot(1, 0, 0);
  getitem(2, 30);
  EXPECT_FALSE(unequip_hero_slot(0, 0, true, false));
  EXPECT_EQ(slots()[0], 1);
  EXPECT_EQ(stats().max[kAttack], 17);
  EXPECT_TRUE(world.sink.empty());
  EXPECT_TRUE(unequip_hero_slot(0, 0, true, true));
  EXPECT_EQ(slots()[0], 0);
  EXPECT_EQ(inventory_item_count(1), 0);
  EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{"Didn't have room for Swordx1"}));
}

// Five items at the top (or bottom) of a record word, one in each slot:
// their sum passes what a 16-bit word holds and the max stays in 32 bits.
TEST_F(Equipment, FiveBonusesAtTheWordsEndsSaturateTheMax) {
  constexpr int kBonus = 54, kSpeed = 4, kDodge = 5;
  gen()[82] = 8;
  for (int k = 0; k < 5; ++k) {
    std::vector<int> big = item_record("Big", 1 << k, {0});
    big[kBonus + 0] = big[kBonus + kSpeed] = 32767;
    big[kBonus + kAttack] = big[kBonus + kDodge] = -32768;
    saveitemdata(big, 4 + k);
  }
  HeroState& h = party()[0];
  h.equipment = {4, 5, 6, 7, 8};
  struct Case {
    int stat, base, max;
  } cases[] = {
      {0, INT32_MAX - 100000, INT32_MAX},
      {kAttack, INT32_MIN + 100000, INT32_MIN},
      {kSpeed, 7, 7 + 5 * 32767},
      {kDodge, -7, -7 - 5 * 32768},
  };
  for (const Case& c : cases) h.stats.base[std::size_t(c.stat)] = c.base;
  refresh_hero_equipment_stats(0);
  for (const Case& c : cases) {
    EXPECT_EQ(stats().max[std::size_t(c.stat)], c.max) << c.stat;
  }
  EXPECT_EQ(stats().cur[0], 100);  // HP is never raised by its maximum
  EXPECT_EQ(stats().cur[kAttack], INT32_MIN);
}

TEST_F(Equipment, SlotsOutsideTheHeroChangeNothing) {
  equip_hero_slot(1, 0, 5);
  equip_hero_slot(1, 41, 0);
  equip_hero_slot(1, -1, 0);
  EXPECT_TRUE(unequip_hero_slot(0, -1, true, false));
  EXPECT_TRUE(unequip_hero_slot(99, 0, true, false));
  EXPECT_EQ(slots(), (std::array<std::int32_t, 5>{0, -1, -1, -1, -1}));
}

}  // namespace

namespace {

// A swap into a full bag of three slots (stacks of 10) with the Sword in
// the weapon slot: the new item leaves the bag first, so a stack of one
// frees the slot the Sword goes into; otherwise the screen is told no and
// equip_hero_slot still forces, losing the Sword.
TEST_F(Equipment, ASwapFreesTheNewItemsSlotForTheOldOne) {
  gen()[82] = 4;
  std::vector<int> axe = item_record("Axe", 1, {0});
  saveitemdata(axe, 4);
  gen()[85] = 2;
  struct Case {
    const char* what;
    int item, item_count;
    bool full;
    bool keeps;
    int swords_after;
  } cases[] = {
      {"one Axe: its slot takes the Sword", 4, 1, true, true, 1},
      {"two Axes: no room, the Sword is lost", 4, 2, true, false, 0},
      {"a Sword over the Sword: its stack has room again", 1, 1, true, true, 1},
      {"room anyway", 4, 2, false, true, 1},
      {"the default weapon leaves no slot free", 0, 1, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_inventory(inventory());
    party()[0].equipment = {-1, -1, -1, -1, -1};
    getitem(1, 1);
    equip_hero_slot(1, 0, 0);
    getitem(c.item, c.item_count);
    if (c.full) getitem(2, 20);
    const int before = inventory_item_count(c.item);
    EXPECT_EQ(equip_keeps_old_item(c.item, 0, 0), c.keeps);
    EXPECT_EQ(inventory_item_count(c.item), before);
    EXPECT_EQ(slots()[0], 1);
    equip_hero_slot(c.item, 0, 0);
    EXPECT_EQ(slots()[0], c.item);
    EXPECT_EQ(inventory_item_count(1), c.swords_after);
    if (c.item != 0 && c.item != 1) {
      EXPECT_EQ(inventory_item_count(c.item), c.item_count - 1);
    }
    if (c.item == 0) {
      EXPECT_EQ(inventory_item_count(0), c.item_count) << "a copy of the default weapon stays in the bag";
    }
  }
  // An empty slot, or the default weapon in it, always keeps.
  party()[0].equipment = {0, -1, -1, -1, -1};
  EXPECT_TRUE(equip_keeps_old_item(4, 0, 0));
  EXPECT_TRUE(equip_keeps_old_item(2, 0, 1));
}

}  // namespace
