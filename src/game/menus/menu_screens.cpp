/*
 * Keeps the record through which menus, text boxes and scripts open the built-in screens, with a
 * default behind each slot. Most defaults do nothing or answer "none", but the two for using items
 * work on real item data and the inventory. Using an inventory item goes through the current
 * record, so a target picker installed later is used by the default too. Setting a record fills
 * its empty slots from the defaults and replaces the previous one.
 */
#include "game/menus/menu_screens.h"

#include <vector>

#include "core/hook_tables.h"
#include "game/game_state.h"
#include "game/state/inventory.h"
#include "gamedata/items.h"

namespace {

std::int32_t default_items_menu() { return 0; }
std::int32_t default_pick_hero(const std::string&, bool) { return -1; }
std::int32_t default_save_menu() { return -2; }
std::string default_translation(const std::string&) { return {}; }
void default_slot_screen(std::int32_t) {}
void default_hero_swap_menu(bool) {}
void default_minimap(std::int32_t, std::int32_t) {}
void default_getitem(std::int32_t, std::int32_t) {}
void default_help(const std::string&) {}
void default_delitem(std::int32_t, std::int32_t) {}
void default_restore_party() {}
bool default_pay_at_inn(std::int32_t) { return false; }
bool default_save_slot_used(std::int32_t) { return false; }

constexpr std::int32_t kOutsideBattleWord = 51;
constexpr std::int32_t kUseModeWord = 73;
constexpr std::int32_t kConsumedPerUse = 1;

// Loads the whole item record to read one word; word must be below item_array_size().
std::int32_t item_word(std::int32_t item, std::int32_t word) {
  std::vector<int> record(std::size_t(item_array_size()), 0);
  loaditemdata(record, item);
  return record[std::size_t(word)];
}

// Without the target picker only the items that show a text box are used.
bool default_use_item_outside_battle(std::int32_t item, std::int32_t& box, const std::string&) {
  box = 0;
  const std::int32_t use = item_word(item, kOutsideBattleWord);
  if (use >= 0) return false;
  box = -use;
  return true;
}

// Both outputs are cleared first, so a false return never leaves old values in them. A slot
// outside the inventory or unused is refused before its item is read.
bool default_use_inventory_item(std::int32_t slot, std::int32_t& box, bool& emptied) {
  emptied = false;
  box = 0;
  if (!inventory().holds(slot) || !inventory()[slot].used) return false;
  const InventorySlot& s = inventory()[slot];
  // The id is copied before the hook runs, so the word 73 lookup below still concerns the item
  // that was used if the slot changes meanwhile.
  const std::int32_t item = s.id;
  if (!menu_screen_hooks().use_item_outside_battle(item, box, s.text)) return false;
  // Only a successful use gets here, so a refused item is never used up.
  if (item_word(item, kUseModeWord) == kConsumedPerUse) emptied = remove_one_item(slot);
  return true;
}

void default_equip_menu(std::int32_t, bool) {}

// Filled by position in field order. Several slots share a signature, so two of them swapped would
// still compile.
const MenuScreenHooks kDefaults{default_items_menu,  default_pick_hero,      default_save_menu,
                                default_translation, default_slot_screen,    default_slot_screen,
                                default_equip_menu,  default_hero_swap_menu, default_minimap,
                                default_slot_screen, default_getitem,        default_slot_screen,
                                default_slot_screen, default_help,
                                default_delitem,     default_restore_party,  default_pay_at_inn,
                                default_save_slot_used, default_slot_screen,
                                default_use_item_outside_battle, default_use_inventory_item};

MenuScreenHooks g_hooks = kDefaults;

}  // namespace

// The copy is completed before it becomes current. To change one slot and keep the others, start
// from a copy of menu_screen_hooks().
void set_menu_screen_hooks(const MenuScreenHooks& hooks) {
  MenuScreenHooks h = hooks;
  hooks::fill_defaults(h, kDefaults, &MenuScreenHooks::items_menu, &MenuScreenHooks::pick_hero,
                       &MenuScreenHooks::save_menu, &MenuScreenHooks::translation, &MenuScreenHooks::spells_menu,
                       &MenuScreenHooks::status_screen, &MenuScreenHooks::equip_menu,
                       &MenuScreenHooks::hero_swap_menu, &MenuScreenHooks::minimap, &MenuScreenHooks::save_game,
                       &MenuScreenHooks::getitem, &MenuScreenHooks::shop_menu, &MenuScreenHooks::inn_screen,
                       &MenuScreenHooks::help, &MenuScreenHooks::delitem, &MenuScreenHooks::restore_party,
                       &MenuScreenHooks::pay_at_inn, &MenuScreenHooks::save_slot_used,
                       &MenuScreenHooks::delete_save_slot, &MenuScreenHooks::use_item_outside_battle,
                       &MenuScreenHooks::use_inventory_item);
  g_hooks = h;
}
const MenuScreenHooks& menu_screen_hooks() { return g_hooks; }
const MenuScreenHooks& default_menu_screen_hooks() { return kDefaults; }
void reset_menu_screen_hooks() { g_hooks = kDefaults; }
