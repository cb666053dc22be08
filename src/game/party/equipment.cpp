#include "game/party/equipment.h"

#include <algorithm>

#include "game/game_state.h"
#include "game/party/party.h"
#include "game/state/inventory.h"
#include "game/state/tags.h"
#include "gamedata/heroservices.h"

namespace {

constexpr std::int32_t kEquipSlotsWord = 239;
constexpr std::int32_t kLowHeroBitsWord = 66;
constexpr std::int32_t kHighHeroBitsWord = 211;
constexpr std::int32_t kEquipSlotWords = 1;
constexpr std::int32_t kLowHeroIds = 64;
constexpr std::int32_t kStatMP = 1;

// Bit of the words from word, read only up to the word before stop (and
// inside the record): a hero's bit never reads the slot bits after it.
bool record_bit(std::span<const int> record, std::int32_t word, std::int64_t bit, std::int32_t stop) {
  if (bit < 0) return false;
  const std::int64_t at = word + bit / 16;
  if (at >= std::min<std::int64_t>(stop, std::int64_t(record.size()))) return false;
  return (record[std::size_t(at)] >> (bit % 16)) & 1;
}

bool equipment_slot_exists(std::int32_t hero, std::int32_t slot) {
  return party().holds(hero) && slot >= 0 && slot < kEquipmentSlots;
}

bool is_default_weapon(const HeroState& h, std::int32_t slot, std::int32_t item) {
  return slot == 0 && item == default_weapon_item(h);
}

void equipment_changed() {
  evaluate_item_tags();
  evaluate_hero_tags();
  refresh_tag_dependents(-1);
}

}  // namespace

bool item_equips_in_slot(std::span<const int> item_record, std::int32_t slot) {
  return slot >= 0 && slot < kEquipmentSlots &&
         record_bit(item_record, kEquipSlotsWord, slot, kEquipSlotsWord + kEquipSlotWords);
}

bool hero_can_equip_item(std::span<const int> item_record, std::int32_t hero_id) {
  if (hero_id < kLowHeroIds)
    return record_bit(item_record, kLowHeroBitsWord, hero_id, kLowHeroBitsWord + kLowHeroIds / 16);
  return record_bit(item_record, kHighHeroBitsWord, std::int64_t(hero_id) - kLowHeroIds, kEquipSlotsWord);
}

bool item_is_equipment(std::span<const int> item_record) {
  for (std::int32_t slot = 0; slot < kEquipmentSlots; ++slot)
    if (item_equips_in_slot(item_record, slot)) return true;
  return false;
}

std::int32_t default_weapon_item(const HeroState& hero) { return hero.def_wep > 0 ? hero.def_wep - 1 : -1; }

// The new item leaves the inventory before the old one is offered to it,
// so the slot the new one frees can take the old one. The item the slot
// already holds is equipped again in place, the inventory untouched.
void equip_hero_slot(std::int32_t item, std::int32_t hero, std::int32_t slot) {
  if (!equipment_slot_exists(hero, slot)) return;
  const std::int32_t old = party()[hero].equipment[std::size_t(slot)];
  if (old != item) {
    if (!is_default_weapon(party()[hero], slot, item)) inventory_remove_item(item, 1);
    if (old >= 0) unequip_hero_slot(hero, slot, false, true);
  }
  HeroState& h = party()[hero];
  h.equipment[std::size_t(slot)] = item;
  refresh_hero_equipment_stats(hero);
  equipment_changed();
}

bool equip_keeps_old_item(std::int32_t item, std::int32_t hero, std::int32_t slot) {
  if (!equipment_slot_exists(hero, slot)) return true;
  const HeroState& h = party()[hero];
  const std::int32_t old = h.equipment[std::size_t(slot)];
  if (old < 0 || is_default_weapon(h, slot, old)) return true;
  if (room_for_items(old, 1)) return true;
  if (is_default_weapon(h, slot, item)) return false;
  // The stack the new item is taken from: the lowest one holding it.
  BoundedArray<InventorySlot>& bag = inventory();
  for (std::int32_t i = 0; i <= last_inventory_slot() && bag.holds(i); ++i) {
    const InventorySlot& s = bag[i];
    if (s.used && s.id == item && s.num > 0) return s.num == 1 || old == item;
  }
  return false;
}

bool unequip_hero_slot(std::int32_t hero, std::int32_t slot, bool restore_default, bool force) {
  if (!equipment_slot_exists(hero, slot)) return true;
  HeroState& h = party()[hero];
  const std::int32_t item = h.equipment[std::size_t(slot)];
  if (item < 0) return true;
  if (!is_default_weapon(h, slot, item) && !getitem(item, 1, !force) && !force) return false;
  h.equipment[std::size_t(slot)] = -1;
  refresh_hero_equipment_stats(hero);
  if (restore_default && slot == 0 && default_weapon_item(h) >= 0)
    equip_hero_slot(default_weapon_item(h), hero, 0);
  else
    equipment_changed();
  return true;
}

void refresh_hero_equipment_stats(std::int32_t hero) {
  if (!party().holds(hero)) return;
  recompute_hero_max_stats(hero);
  HeroStats& s = party()[hero].stats;
  for (std::size_t i = 0; i < std::size_t(kStatCount); ++i)
    s.cur[i] = i == std::size_t(kStatHP) || i == std::size_t(kStatMP) ? std::min(s.cur[i], s.max[i]) : s.max[i];
}
