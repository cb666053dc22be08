// What the equipment screen shows, apart from drawing it: the items each of
// the hero's five slots can take from the inventory, the slot rows and the
// item rows, the info line, and the stat preview of the item under the
// cursor against the item in the slot.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "gamedata/heroes.h"
#include "slices/planks.h"

constexpr std::int32_t kEquipRemoveRow = 5, kEquipExitRow = 6, kEquipRows = 7;

struct EquipScreen {
  std::int32_t mode = 0;  // 0 choosing a slot, 1 an item for it
  bool quit = false;
  bool allow_switch = false;
  std::int32_t hero = 0;  // the party slot
  std::int32_t slot = 0;  // 0-4 the slots, 5 "-REMOVE-", 6 "-EXIT-"
  std::int32_t slot_top = 0;
  MenuState items;  // the item list of the slot
  // Per slot the inventory slots of the items it can take.
  std::array<std::vector<std::int32_t>, 5> lists;
  std::array<std::string, kEquipRows> rows;
  std::array<std::string, 5> slot_names;
  std::string default_caption, nothing_caption;
  std::array<std::int64_t, kStatCount> delta{}, total{};
  HeroDefinition definition;
  std::string info;
  std::int32_t tog = 0;
  EquipScreen() = default;
  EquipScreen(const EquipScreen&) = delete;
  EquipScreen& operator=(const EquipScreen&) = delete;
};

// One shown stat line of the stats box.
struct EquipStatRow {
  std::int32_t stat = 0;
  std::string label;  // the stat's name and the delta text
  std::int64_t value = 0;
  std::int32_t ui = 1;  // the value's UI colour (flash phase included)
};

// The slot names and row captions the game's global texts give.
void read_equip_texts(EquipScreen& s);
// The lists and slot rows again for the screen's hero.
void build_equip_lists(EquipScreen& s);
// The item of item row row of the slot under the cursor: the inventory
// slot's item, on the extra row past them the default weapon (weapon slot)
// or none; -1 none.
std::int32_t equip_row_item(const EquipScreen& s, std::int32_t row);
std::string equip_item_row_caption(const EquipScreen& s, std::int32_t row);
// The delta and new bonus totals for the item under the item cursor.
void compute_equip_preview(EquipScreen& s);
// The info line: in slot mode the description of the slot's item, in item
// mode the one of the item under the cursor.
void refresh_equip_info(EquipScreen& s);
// The shown stats in order, without the hidden ones.
std::vector<EquipStatRow> equip_stat_rows(const EquipScreen& s);
// Whether Use on slot row k opens its item list.
bool equip_slot_enterable(const EquipScreen& s, std::int32_t k);

// The lists, the preview and the info line again.
void rebuild_equip_screen(EquipScreen& s);
// "-REMOVE-": every slot emptied that the inventory has room for, the
// default weapon back in the weapon slot; the info line says "No room in
// inventory" when an item had to stay.
void equip_remove_all(EquipScreen& s);
// Use on the item cursor's row: an item row equips that item, unless the
// item it replaces would find no room (then nothing changes, the info line
// says so and the list stays open); the extra row empties the slot (the
// default weapon back in the weapon slot) if the inventory takes its item.
// Either way but the refusal the screen is back in slot mode. True when
// something changed.
bool equip_choose_item(EquipScreen& s);
