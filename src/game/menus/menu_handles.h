// The scripts' names for open menus and their items: the handles the menu
// stack gives out, checked and looked up for the menu commands. The
// checks report "<command>: ..." at level 5 and answer false.
#pragma once

#include <cstdint>

struct MenuDefItem;

// The slot of the open menu with handle; false (slot -1) after the report.
bool menu_slot_by_handle(std::int32_t handle, std::int32_t& slot);
// The slot and the index in its item array of the item with handle; false
// (both -1) after the report.
bool menu_item_by_handle(std::int32_t handle, std::int32_t& slot, std::int32_t& index);
// The same search silently, menus from slot 0 up and each menu's items in
// order: the index, -1 (slot -1) when absent.
std::int32_t find_menu_item_handle(std::int32_t handle, std::int32_t& slot);
// The item itself, null after menu_item_by_handle's report.
MenuDefItem* menu_item_of_handle(std::int32_t handle);
