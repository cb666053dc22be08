// The captions of menu items as the menus show them, and the names of the
// game's menus through a small cache.
#pragma once

#include <cstdint>
#include <string>

#include "game/menus/menu_defs.h"

// The author's caption, else the one its kind gives; in the editing view
// with the marks of blank, hidden and conditional items; its codes expanded
// and cut to the menu's max_chars.
std::string get_menu_item_caption(const MenuDefItem& item, const MenuDef& menu);

// The name of the game's menu record, remembered for the current data
// generation (up to 32 names).
std::string get_menu_name(std::int32_t record);
// Forgets every name.
void reset_menu_name_cache();
