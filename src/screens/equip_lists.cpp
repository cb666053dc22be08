/*
 * Works out what the equipment screen shows from the party, the inventory and the item records,
 * and keeps the results in the EquipScreen passed to each function. The lists hold inventory slot
 * numbers, not items, so they go stale when the bag changes; equipping or removing here is
 * therefore followed by a full rebuild. In item mode each list has one extra row past its end,
 * which the row lookup, the caption and the choice must treat alike. equip_stat_rows only reads
 * the deltas and totals left by compute_equip_preview, so that has to run first after a cursor
 * move.
 */
#include "screens/equip_lists.h"

#include <algorithm>

#include "core/numeric.h"
#include "core/strings.h"
#include "game/party/equipment.h"
#include "gamedata/general.h"
#include "gamedata/heroservices.h"
#include "gamedata/items.h"
#include "gamedata/names.h"
#include "gamedata/session.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/text_input.h"
#include "menus/gen_settings.h"

namespace {

// The bonus for stat i is item record word 54 + i.
constexpr std::int32_t kBonusWord = 54;
// The cap for stat i is general data word 65 + i.
constexpr std::int32_t kCapWord = 65;
constexpr std::int32_t kCapAtZeroBit = 43;
// The last two are bases to which the flash phase, 0 or 1, is added: selected alternates between 3
// and 4, capped between 5 and 6.
constexpr std::int32_t kUiDisabled = 2, kUiSelected = 3, kUiCapped = 5;

std::vector<int> item_record(std::int32_t item) {
  // A negative size would turn into a huge one in the cast, hence the floor at 0. A negative item
  // gives a record of zeros.
  std::vector<int> record(std::size_t(std::max(item_array_size(), 0)));
  if (item >= 0) loaditemdata(record, item);
  return record;
}

std::int32_t item_bonus(std::int32_t item, std::int32_t stat) {
  if (item < 0) return 0;
  const std::vector<int> record = item_record(item);
  const std::size_t at = std::size_t(kBonusWord + stat);
  return at < record.size() ? record[at] : 0;
}

// Null for a party slot out of range or without a hero. Callers test for it and fall back to no
// item, no rows or zero sums.
const HeroState* screen_hero(const EquipScreen& s) {
  return party().holds(s.hero) && party()[s.hero].id >= 0 ? &party()[s.hero] : nullptr;
}

std::int32_t slot_item(const EquipScreen& s, std::int32_t k) {
  const HeroState* h = screen_hero(s);
  return h && k >= 0 && k < kEquipmentSlots ? h->equipment[std::size_t(k)] : -1;
}

std::string no_room_text() { return short_name_from_table(305, "No room in inventory", 30); }

std::string description(std::int32_t item) {
  if (item < 0) return "";
  ItemSummary summary;
  load_item_summary(summary, item);
  return summary.description;
}

}  // namespace

void read_equip_texts(EquipScreen& s) {
  s.slot_names[0] = short_name_from_table(38, "Weapon", 10);
  // Slot k reads text 24 + k: slot 1 takes text 25, with "Armor1" as its default.
  for (std::int32_t k = 1; k < kEquipmentSlots; ++k)
    s.slot_names[std::size_t(k)] = short_name_from_table(24 + k, "Armor" + std::to_string(k), 10);
  s.rows[kEquipRemoveRow] = pad_text(short_name_from_table(39, "-REMOVE-", 8), " ", 8, 0);
  s.rows[kEquipExitRow] = pad_text(short_name_from_table(40, "-EXIT-", 8), " ", 8, 0);
  s.nothing_caption = pad_text(short_name_from_table(110, "Nothing", 10), " ", 11, 0);
}

void build_equip_lists(EquipScreen& s) {
  const HeroState* h = screen_hero(s);
  load_hero_definition(s.definition, h ? h->id : -1);
  for (auto& list : s.lists) list.clear();
  const std::int32_t def = h ? default_weapon_item(*h) : -1;
  const std::string def_name = def >= 0 ? read_item_name(def) : "";
  // A default weapon whose name is empty or only spaces would give a blank row, so it gets the
  // "Nothing" caption as well.
  s.default_caption = def_name.find_first_not_of(' ') == std::string::npos ? s.nothing_caption
                                                                           : pad_text(def_name, " ", 11, 0);
  for (std::int32_t k = 0; k < kEquipmentSlots; ++k) {
    const std::int32_t item = slot_item(s, k);
    s.rows[std::size_t(k)] = item >= 0 ? pad_text(read_item_name(item), " ", 8, 0) : std::string(8, ' ');
  }
  if (!h) return;
  const BoundedArray<InventorySlot>& bag = inventory();
  std::vector<int> record(std::size_t(std::max(item_array_size(), 0)));
  for (std::int32_t i = 0; i <= last_inventory_slot() && bag.holds(i); ++i) {
    if (!bag[i].used || bag[i].id < 0) continue;
    loaditemdata(record, bag[i].id);
    if (!hero_can_equip_item(record, h->id)) continue;
    // The item may fit several slots and is then listed in each. Scanning the bag upwards keeps
    // every list in inventory order.
    for (std::int32_t k = 0; k < kEquipmentSlots; ++k)
      if (item_equips_in_slot(record, k)) s.lists[std::size_t(k)].push_back(i);
  }
}

std::int32_t equip_row_item(const EquipScreen& s, std::int32_t row) {
  if (s.slot < 0 || s.slot >= kEquipmentSlots || row < 0) return -1;
  const std::vector<std::int32_t>& list = s.lists[std::size_t(s.slot)];
  if (row < std::int32_t(list.size())) {
    const std::int32_t at = list[std::size_t(row)];
    return inventory().holds(at) ? inventory()[at].id : -1;
  }
  // With three items listed, rows 0 to 2 are those items, row 3 is the default weapon if the slot
  // is 0 and -1 otherwise, and row 4 is -1.
  if (row > std::int32_t(list.size()) || s.slot != 0) return -1;
  const HeroState* h = screen_hero(s);
  return h ? default_weapon_item(*h) : -1;
}

std::string equip_item_row_caption(const EquipScreen& s, std::int32_t row) {
  if (s.slot < 0 || s.slot >= kEquipmentSlots || row < 0) return "";
  const std::vector<std::int32_t>& list = s.lists[std::size_t(s.slot)];
  if (row < std::int32_t(list.size())) {
    const std::int32_t at = list[std::size_t(row)];
    return inventory().holds(at) ? inventory()[at].text : "";
  }
  if (row > std::int32_t(list.size())) return "";
  return s.slot == 0 ? s.default_caption : s.nothing_caption;
}

void compute_equip_preview(EquipScreen& s) {
  // In slot mode there is no candidate, so the deltas come out as the loss of the worn item.
  // equip_stat_rows doesn't show them in that mode.
  const std::int32_t candidate = s.mode == 1 ? equip_row_item(s, s.items.pt) : -1;
  const std::int32_t now = slot_item(s, s.slot);
  std::array<std::int32_t, kStatCount> sums{};
  if (screen_hero(s)) add_equipment_bonuses(s.hero, sums);
  for (std::int32_t i = 0; i < kStatCount; ++i) {
    // The sums already include the worn item, so only the difference is added. If the item worn
    // gives 5, the candidate 8 and all equipment 12, the delta is 3 and the total 15. The
    // subtraction is done in 64 bits so that two extreme bonuses can't overflow.
    s.delta[std::size_t(i)] = std::int64_t(item_bonus(candidate, i)) - item_bonus(now, i);
    s.total[std::size_t(i)] = sums[std::size_t(i)] + s.delta[std::size_t(i)];
  }
}

void refresh_equip_info(EquipScreen& s) {
  s.info = description(s.mode == 1 ? equip_row_item(s, s.items.pt) : slot_item(s, s.slot));
}

bool equip_slot_enterable(const EquipScreen& s, std::int32_t k) {
  // A slot with an empty list can still be entered while something is worn in it, as the extra row
  // is how that item is taken off.
  return k >= 0 && k < kEquipmentSlots && (!s.lists[std::size_t(k)].empty() || slot_item(s, k) >= 0);
}

std::vector<EquipStatRow> equip_stat_rows(const EquipScreen& s) {
  std::vector<EquipStatRow> rows;
  const HeroState* h = screen_hero(s);
  if (!h) return rows;
  std::vector<std::string> names;
  get_stat_names(names);
  for (std::int32_t i = 0; i < kStatCount; ++i) {
    if (stat_is_hidden(s.definition, i)) continue;
    EquipStatRow row;
    row.stat = i;
    row.label = std::size_t(i) < names.size() ? names[std::size_t(i)] : "";
    if (s.mode != 1) {
      row.value = h->stats.max[std::size_t(i)];
      rows.push_back(row);
      continue;
    }
    const std::int64_t delta = s.delta[std::size_t(i)];
    std::string delta_text;
    if (delta < 0) {
      delta_text = std::to_string(delta);
      row.ui = kUiDisabled;
    } else if (delta > 0) {
      delta_text = "+" + std::to_string(delta);
      row.ui = kUiSelected + s.tog;
    }
    // Summed in 64 bits and held to 32 as the hero's max will be.
    row.value = saturate_int32(std::int64_t(h->stats.base[std::size_t(i)]) + s.total[std::size_t(i)]);
    if (read_general_bitset(kCapAtZeroBit)) row.value = std::max<std::int64_t>(row.value, 0);
    const std::int32_t cap = gen()[kCapWord + i];
    // A cap of zero or less means none. With base 90, total 15 and cap 99, the sum of 105 is shown
    // as 99, and the capped colour replaces the one chosen for a gain or loss.
    if (cap > 0 && cap < row.value) {
      row.value = cap;
      if (delta != 0) delta_text = key_name_markup(delta_text, uilook_at(kUiCapped));
      row.ui = kUiCapped + s.tog;
    }
    row.label += delta_text;
    rows.push_back(row);
  }
  return rows;
}

void rebuild_equip_screen(EquipScreen& s) {
  build_equip_lists(s);
  compute_equip_preview(s);
  refresh_equip_info(s);
}

void equip_remove_all(EquipScreen& s) {
  bool refused = false;
  // A refused slot doesn't stop the loop, so the remaining slots are still emptied.
  for (std::int32_t k = 0; k < kEquipmentSlots; ++k)
    if (!unequip_hero_slot(s.hero, k, true, false)) refused = true;
  rebuild_equip_screen(s);
  // Set after the rebuild, which writes the info line itself and would wipe the message out.
  if (refused) s.info = no_room_text();
}

bool equip_choose_item(EquipScreen& s) {
  if (s.slot < 0 || s.slot >= kEquipmentSlots) return false;
  if (s.items.pt < std::int32_t(s.lists[std::size_t(s.slot)].size())) {
    const std::int32_t item = equip_row_item(s, s.items.pt);
    if (item < 0) return false;
    // Tested before anything is changed, so a refusal leaves mode, lists and equipment as they
    // were.
    if (!equip_keeps_old_item(item, s.hero, s.slot)) {
      s.info = no_room_text();
      return false;
    }
    equip_hero_slot(item, s.hero, s.slot);
    s.mode = 0;
    rebuild_equip_screen(s);
    return true;
  }
  // Reached from the extra row. Unlike a refused swap, a refused removal still returns to slot
  // mode, with its message set after the rebuild.
  const bool done = unequip_hero_slot(s.hero, s.slot, true, false);
  s.mode = 0;
  rebuild_equip_screen(s);
  if (!done) s.info = no_room_text();
  return done;
}
