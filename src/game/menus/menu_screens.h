// The built-in screens that menu items, text boxes and scripts open, all of
// them built on floors above the world: the items, spells, status and
// equipment screens, the party order and team screens, the hero picker,
// the save and load slot menus, the minimap, saving, shops and inns, the
// help viewer, and the game's translation table. The floors that build
// them fill this one record; an empty slot takes the default beside it.
// The load-slot menu, addhero and the NPCs' refresh already have their
// seams (GameLoopHooks::load_menu and ::addhero,
// WorldSeams::refresh_npc_visibility).
#pragma once

#include <cstdint>
#include <string>

struct MenuScreenHooks {
  // items_menu: the items screen; a text box number to show, 0 none.
  // Default: 0.
  std::int32_t (*items_menu)() = nullptr;
  // pick_hero(prompt, skip_if_single): the party slot of the active hero
  // picked, -1 none; with skip_if_single a lone hero is picked without
  // asking. Default: -1.
  std::int32_t (*pick_hero)(const std::string& prompt, bool skip_if_single) = nullptr;
  // The save-slot menu: the slot picked, below 0 none. Default: -2.
  std::int32_t (*save_menu)() = nullptr;
  // The translation of a key ("tb" + box number, ...), "" when the game's
  // table holds none. Default: "" (no table is loaded).
  std::string (*translation)(const std::string& key) = nullptr;

  // Each default: nothing.
  // spells_menu(party slot).
  void (*spells_menu)(std::int32_t slot) = nullptr;
  // status_screen(party slot).
  void (*status_screen)(std::int32_t slot) = nullptr;
  // equip_menu(party slot, allow_switch): left and right may change the
  // hero.
  void (*equip_menu)(std::int32_t slot, bool allow_switch) = nullptr;
  // hero_swap_menu(team): false the Order screen, true the Team screen.
  void (*hero_swap_menu)(bool team) = nullptr;
  // minimap(x, y): centred on a map pixel position.
  void (*minimap)(std::int32_t x, std::int32_t y) = nullptr;
  // save_game(slot).
  void (*save_game)(std::int32_t slot) = nullptr;
  // getitem(item, count): into the inventory (install_inventory_hooks).
  void (*getitem)(std::int32_t item, std::int32_t count) = nullptr;
  // shop_menu(shop).
  void (*shop_menu)(std::int32_t shop) = nullptr;
  // inn_screen(shop): the inn of a shop record.
  void (*inn_screen)(std::int32_t shop) = nullptr;
  // help(key): the help viewer on a help page.
  void (*help)(const std::string& key) = nullptr;

  // What a text box's after-actions reach. Save slots here count from 0.
  // delitem(item, count): out of the inventory (install_inventory_hooks).
  // Default: nothing.
  void (*delitem)(std::int32_t item, std::int32_t count) = nullptr;
  // The inn's restore of the whole party. Default: nothing.
  void (*restore_party)() = nullptr;
  // pay_at_inn(price): the inn screen over the page on screen; true when
  // the player paid. Default: false.
  bool (*pay_at_inn)(std::int32_t price) = nullptr;
  // Whether a save slot holds a save. Default: false.
  bool (*save_slot_used)(std::int32_t slot) = nullptr;
  // delete_save_slot(slot). Default: nothing.
  void (*delete_save_slot)(std::int32_t slot) = nullptr;

  // Using items outside battle (the target picker). box gets the text box
  // the item asks for, 0 none. Default: an item whose word 51 is -N is used
  // and asks for box N; any other is not used.
  // use_item_outside_battle(item, box, caption): caption "" the item's
  // name. True when the item was used.
  bool (*use_item_outside_battle)(std::int32_t item, std::int32_t& box, const std::string& caption) = nullptr;
  // use_inventory_item(slot, box, emptied): the item of inventory slot
  // through use_item_outside_battle; one is used up when its word 73 is 1,
  // emptied telling whether that was the last. Default: so.
  bool (*use_inventory_item)(std::int32_t slot, std::int32_t& box, bool& emptied) = nullptr;
};

// Replaces all slots; empty ones take their defaults.
void set_menu_screen_hooks(const MenuScreenHooks& hooks);
const MenuScreenHooks& menu_screen_hooks();
// The defaults, for filling a slot only while it holds one
// (hooks::fill_if_default).
const MenuScreenHooks& default_menu_screen_hooks();
void reset_menu_screen_hooks();
