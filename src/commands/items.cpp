// The inventory, the heroes' equipment, shops and the party's money.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "commands/command_rows.h"
#include "core/messages.h"
#include "gamedata/heroservices.h"
#include "gamedata/items.h"
#include "gamedata/session.h"
#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "game/party/equipment.h"
#include "game/state/inventory.h"
#include "game/state/party_queries.h"
#include "game/state/tags.h"
#include "script/scripterr.h"

namespace {

using commands::arg;
using commands::give;

// Script commands on items, equipment, shops and money, reached through the table of command
// numbers and handlers at the end. A handler reads its arguments by position with arg, checks
// them, changes the game state and answers with give; when a check fails it returns early and
// gives nothing. Commands that change inventory slots directly finish with inventory_changed, so
// that tags follow the new contents. Equipment slots count from 1 in scripts and from 0 in the
// hero's equipment array.
constexpr std::int32_t kLastPartySlot = 40;
constexpr std::int32_t kLastShopWord = 97;
constexpr std::int32_t kReport = 4;

// The item tags are evaluated first because the refresh after them has to see their new values.
// Call this once the slots are in their final state.
void inventory_changed() {
  evaluate_item_tags();
  refresh_tag_dependents(-1);
}

// The record is sized before loading, so loaditemdata receives a zero-filled buffer of full
// length.
std::vector<int> item_record(std::int32_t item) {
  std::vector<int> record(std::size_t(item_array_size()), 0);
  loaditemdata(record, item);
  return record;
}

// An empty slot keeps the id of a slot that never held an item.
void empty_slot(InventorySlot& s) {
  s.used = false;
  s.id = -1;
  s.num = 0;
}

bool party_slot_arg(std::int32_t i) { return valid_hero_party_slot(arg(i), kLastPartySlot, kReport); }
// Turns a script's slot number into an array index and pulls stray numbers into range: 1 gives 0,
// 0 or -3 also give 0, and a number above kEquipmentSlots gives the last index.
std::int32_t equip_slot_arg(std::int32_t i) { return std::clamp(arg(i), 1, kEquipmentSlots) - 1; }

void getitem_command() {
  if (!valid_item(arg(0)) || arg(1) < 1) return;
  getitem(arg(0), arg(1), false);
  inventory_changed();
}

void deleteitem() {
  if (!valid_item(arg(0)) || arg(1) < 1) return;
  inventory_remove_item(arg(0), arg(1));
  inventory_changed();
}

void inventory_command() { give(inventory_item_count(arg(0))); }

void itemmaxstack() {
  if (valid_item(arg(0))) give(item_stack_limit(arg(0)));
}

void itemidinslot() {
  if (!valid_item_slot(arg(0))) return;
  const InventorySlot& s = inventory()[arg(0)];
  // An empty slot answers -1, because 0 would be read as an item id.
  give(s.used ? s.id : -1);
}

void itemcountinslot() {
  if (!valid_item_slot(arg(0))) return;
  const InventorySlot& s = inventory()[arg(0)];
  give(s.used ? s.num : 0);
}

// A stack above the new item's limit keeps the limit; the rest goes where
// getitem finds room for it.
void setitemidinslot() {
  const std::int32_t slot = arg(0), item = arg(1);
  if (!valid_item_slot(slot)) return;
  InventorySlot& s = inventory()[slot];
  // -1 has to be tested before valid_item: here it is the request to empty the slot and not an
  // item.
  if (item == -1) {
    empty_slot(s);
  } else {
    if (!valid_item(item)) return;
    // An empty slot starts with one item, while a filled slot passes its count on to the new item.
    // This must come before used is set, or the two cases could not be told apart.
    if (!s.used || s.num < 1) s.num = 1;
    s.id = item;
    s.used = true;
    const std::int32_t limit = item_stack_limit(item);
    if (s.num > limit) {
      const std::int32_t excess = s.num - limit;
      // With 12 in the slot and a limit of 10, the slot keeps 10 and 2 go to getitem. The slot is
      // cut down first, so that getitem finds it already full.
      s.num = limit;
      update_inventory_caption(slot);
      getitem(item, excess, false);
    }
  }
  update_inventory_caption(slot);
  inventory_changed();
}

void setitemcountinslot() {
  const std::int32_t slot = arg(0), count = arg(1);
  if (!valid_item_slot(slot)) return;
  InventorySlot& s = inventory()[slot];
  // Zero is handled before the empty-slot error, so clearing a slot that is already empty is no
  // mistake.
  if (count == 0) {
    empty_slot(s);
  } else if (!s.used) {
    scripterr("set item count in slot: can't set count for empty slot " + std::to_string(slot), kReport);
    return;
  } else {
    // The upper bound depends on the item now in the slot, so the range can only be checked once
    // the slot is known to be used.
    if (!check_arg_in_range(count, 1, item_stack_limit(s.id), "item count", nullptr, ErrorLevel::DebugAndPopup))
      return;
    s.num = count;
  }
  update_inventory_caption(slot);
  inventory_changed();
}

void useitem() {
  if (!valid_item(arg(0))) return;
  std::int32_t box = 0;
  const bool used = menu_screen_hooks().use_item_outside_battle(arg(0), box, "");
  give(used ? 1 : 0);
  if (box > 0) request_textbox(box);
}

void useiteminslot() {
  if (!valid_item_slot(arg(0))) return;
  std::int32_t box = 0;
  bool emptied = false;
  const bool used = menu_screen_hooks().use_inventory_item(arg(0), box, emptied);
  give(used ? 1 : 0);
  inventory_changed();
  if (box > 0) request_textbox(box);
}

// The default weapon goes back into an emptied weapon slot; an item that
// has no room in the inventory stays equipped.
void unequip() {
  if (!party_slot_arg(0)) return;
  unequip_hero_slot(arg(0), equip_slot_arg(1), true, false);
}

// This handler makes no test of whether the hero can equip the item; it checks just the party slot
// and the item number.
void forceequip() {
  if (!party_slot_arg(0) || !valid_item(arg(2))) return;
  equip_hero_slot(arg(2), arg(0), equip_slot_arg(1));
}

void checkequipment() {
  if (valid_hero_party_slot(arg(0), kLastPartySlot, 0))
    give(party()[arg(0)].equipment[std::size_t(equip_slot_arg(1))]);
}

void getdefaultweapon() {
  if (valid_hero_party_slot(arg(0), kLastPartySlot, 0)) give(default_weapon_item(party()[arg(0)]));
}

// The weapon slot is equipped again either way, so that the stats and
// tags follow the new default.
void setdefaultweapon() {
  const std::int32_t hero = arg(0), item = arg(1);
  if (!party_slot_arg(0) || !valid_item(item)) return;
  HeroState& h = party()[hero];
  const std::int32_t weapon = h.equipment[0];
  // Must be worked out before def_wep changes, since default_weapon_item answers for the hero's
  // current default.
  const bool held_default = weapon == default_weapon_item(h);
  // Stored one higher than the item id, so item 0 is kept as 1.
  h.def_wep = item + 1;
  if (!held_default) {
    equip_hero_slot(weapon, hero, 0);
    return;
  }
  // The old default never enters the inventory, which equipping over it
  // would do now that it is no longer the default.
  h.equipment[0] = -1;
  // For a hero wearing default 5 who gets default 8, def_wep becomes 9, the weapon slot is blanked
  // and 8 is equipped into it, so 5 is simply gone.
  equip_hero_slot(item, hero, 0);
}

void equipwhere() {
  const std::int32_t hero = arg(0), item = arg(1);
  if (!valid_item(item) || !party_slot_arg(0)) return;
  const std::vector<int> record = item_record(item);
  if (!hero_can_equip_item(record, party()[hero].id)) return;
  // The search runs from the last slot down, so an item that fits indexes 0 and 2 answers 3, the
  // higher one counted from 1.
  for (std::int32_t slot = kEquipmentSlots - 1; slot >= 0; --slot) {
    if (item_equips_in_slot(record, slot)) {
      give(slot + 1);
      return;
    }
  }
}

void useshop() {
  if (arg(0) >= 0 && arg(0) <= gen()[kLastShopWord]) menu_screen_hooks().shop_menu(arg(0));
}

std::int32_t& money() { return play_state().money; }

void getmoney() { add_money(arg(0)); }

void losemoney() {
  // Negated in 64 bits, because the lowest 32-bit value has no positive counterpart in 32 bits.
  add_money(-std::int64_t(arg(0)));
  // A loss greater than the party's money leaves 0 and no debt.
  money() = std::max(money(), 0);
}

// All or nothing: with 30 in hand and a price of 50 nothing is taken and no answer is given; 1 is
// given only after the money has been taken.
void paymoney() {
  if (money() < arg(0)) return;
  add_money(-std::int64_t(arg(0)));
  give(1);
}

void partymoney() { give(money()); }

// The box an item used on the item screen asked for; the screen runs with
// the script clock stopped.
std::int32_t g_items_menu_box = 0;
// Takes no arguments and returns nothing, so that it can be handed to run_unprofiled; the box
// number comes back through g_items_menu_box.
void run_items_menu() { g_items_menu_box = menu_screen_hooks().items_menu(); }

void itemsmenu() {
  g_items_menu_box = 0;
  run_unprofiled(run_items_menu);
  if (g_items_menu_box > 0) request_textbox(g_items_menu_box);
}

void setmoney() {
  // A negative amount is ignored and the old sum stays.
  if (arg(0) >= 0) money() = arg(0);
}

constexpr auto kRows = std::to_array<CommandRow>({
    {17, getitem_command},
    {18, deleteitem},
    {82, inventory_command},
    {547, itemmaxstack},
    {440, itemidinslot},
    {442, itemcountinslot},
    {441, setitemidinslot},
    {443, setitemcountinslot},
    {490, useitem},
    {491, useiteminslot},
    {153, itemsmenu},
    {23, unequip},
    {24, forceequip},
    {91, checkequipment},
    {55, getdefaultweapon},
    {56, setdefaultweapon},
    {60, equipwhere},
    {37, useshop},
    {20, getmoney},
    {21, losemoney},
    {22, paymoney},
    {249, partymoney},
    {250, setmoney},
});

}  // namespace

// The span points into the constant table, which lives as long as the program, so callers may keep
// it.
std::span<const CommandRow> world_item_commands() { return kRows; }
