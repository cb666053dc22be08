// The small hero services the party, battle and script code call: the
// heroes' battle formation, the stat growth curve, a hero's display name
// and hand points.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/bounded_array.h"
#include "core/xypair.h"

struct HeroFormationSlot {
  std::int32_t marker = 0;  // the slot number when built in, -1 when read
  std::int32_t x = 0, y = 0;
};
using HeroFormation = std::array<HeroFormationSlot, 4>;

// Formation n of heroform.reld, the built-in one where it has none.
void load_hero_formation(HeroFormation& formation, std::int32_t n);
// The stat at a level from its level-0 and top-level values; 0 below 0.
std::int32_t stat_at_level(std::int32_t level, std::int32_t low, std::int32_t high);
// The hero's name; with an empty one "Hero <id>" when numbered, else "".
std::string get_hero_name(std::int32_t hero_id, bool numbered);
// Hand point k (0 or 1) of the hero's battle picture.
XYPair hero_definition_pair(std::int32_t hero_id, std::int32_t k);

// The palette the game's data pairs with each sprite set of a type, into
// table entries 0 to its last; a later pair for a picture wins. 0 hero
// battle sprites; 1-3 enemies of picture size type - 1; 4 walkabouts
// (heroes, then every map's NPCs); 5 items that go in the weapon slot;
// 6 attacks. Other entries and types stay 0.
void guessdefaultpals(std::int32_t sprite_type, BoundedArray<std::int32_t>& table);

constexpr std::int32_t kEquipmentSlots = 5;
// The stat bonuses (item words 54-65) summed over the party hero's
// equipped items.
void add_equipment_bonuses(std::int32_t hero_slot, std::array<std::int32_t, 12>& stats);

struct PartyEquipmentHooks {
  // The item in each equipment slot of party slot hero_slot, -1 when
  // empty. Default: all empty.
  void (*hero_equipment)(std::int32_t hero_slot, std::array<std::int32_t, kEquipmentSlots>& items) = nullptr;
};
void set_party_equipment_hooks(const PartyEquipmentHooks& hooks);
void reset_heroservices_state();
