// A hero's five equipment slots (0 the weapon, 1-4 armour): which items
// fit which slot and hero, and moving items between the inventory and the
// slots. The default weapon never leaves or enters the inventory.
#pragma once

#include <cstdint>
#include <span>

// Item records as loaditemdata reads them; bits past the record read 0.
// Bit slot of word 239.
bool item_equips_in_slot(std::span<const int> item_record, std::int32_t slot);
// Bit hero_id of words 66-69 (ids 0-63), else bit hero_id - 64 of words
// 211-238 (ids 64-511); no other id may equip anything.
bool hero_can_equip_item(std::span<const int> item_record, std::int32_t hero_id);
// Any of bits 0-4 of word 239.
bool item_is_equipment(std::span<const int> item_record);

struct HeroState;
// The item id of the hero's default weapon, -1 none: a stored number of 0
// or less (a save may hold any) names none.
std::int32_t default_weapon_item(const HeroState& hero);

// Party slot hero's equipment slot gets item: one item is taken from the
// inventory unless it is the default weapon going into slot 0, then an
// item already there goes to the inventory (lost when it does not fit).
void equip_hero_slot(std::int32_t item, std::int32_t hero, std::int32_t slot);
// Whether equip_hero_slot would find room in the inventory for the item in
// the slot once the new item left it (always for an empty slot or the
// default weapon).
bool equip_keeps_old_item(std::int32_t item, std::int32_t hero, std::int32_t slot);
// Empties the slot; false, changing nothing, when its item does not fit
// into the inventory and force is false. restore_default puts the default
// weapon back into an emptied slot 0.
bool unequip_hero_slot(std::int32_t hero, std::int32_t slot, bool restore_default, bool force);
// After a change of the equipment: max stats again, current HP and MP cut
// to their new max, the other current stats at their max.
void refresh_hero_equipment_stats(std::int32_t hero);
