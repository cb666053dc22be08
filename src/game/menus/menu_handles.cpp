/*
 * Turns the handles held by scripts into slots, item indices or item pointers by searching the
 * open menus, reporting a script error when a checked lookup fails.
 */
#include "game/menus/menu_handles.h"

#include <string>

#include "game/menus/menu_defs.h"
#include "game/menus/menu_stack.h"
#include "script/scripterr.h"

// A handle of 0 or below skips the search and goes straight to the report.
bool menu_slot_by_handle(std::int32_t handle, std::int32_t& slot) {
  slot = handle > 0 ? find_menu_by_handle(handle) : -1;
  if (slot >= 0) return true;
  scripterr(current_command_name() + ": Invalid menu handle " + std::to_string(handle), 5);
  return false;
}

// slot is itself the loop counter, so a hit leaves it at the owning menu. The index is a place in
// the items array and holds only until that menu is sorted again.
std::int32_t find_menu_item_handle(std::int32_t handle, std::int32_t& slot) {
  // Handles count from 1: 0 is the mark of an item that was given none.
  for (slot = 0; handle > 0 && slot <= topmenu(); ++slot) {
    const MenuDef& menu = menu_at(slot);
    for (std::size_t i = 0; i < menu.items.size(); ++i)
      if (menu.items[i]->handle == handle) return static_cast<std::int32_t>(i);
  }
  slot = -1;
  return -1;
}

bool menu_item_by_handle(std::int32_t handle, std::int32_t& slot, std::int32_t& index) {
  index = find_menu_item_handle(handle, slot);
  if (index >= 0) return true;
  scripterr(current_command_name() + ": invalid menu item handle " + std::to_string(handle), 5);
  return false;
}

MenuDefItem* menu_item_of_handle(std::int32_t handle) {
  std::int32_t slot = -1, index = -1;
  if (!menu_item_by_handle(handle, slot, index)) return nullptr;
  return menu_at(slot).items[index];
}
