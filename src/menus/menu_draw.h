// Drawing an open menu of the game's kind (a MenuDef with its MenuState)
// onto a video page, and the drawing slots the floors below call.
#pragma once

#include <cstdint>

#include "core/xypair.h"
#include "game/menus/menu_defs.h"
#include "slices/planks.h"

// Refreshes every caption, positions the box (menu.rect), sets the state's
// rect and spacing and draws box, highlight, scroll bar and visible rows.
void draw_menu(MenuDef& menu, MenuState& state, std::int32_t page);
// Where the text of visible row `row` (0 the top one) is drawn, by the
// menu's text alignment.
XYPair menu_text_position(const MenuDefItem& item, const MenuDef& menu, std::int32_t row);

// Fills the slots of the lower floors that draw through the menus: the page
// scroll bar of the sliding popup and the menu of the script dialogs.
void install_menu_drawing_hooks();
// Empties the slots still holding ours; forgets the menu names.
void reset_menu_drawing_state();
