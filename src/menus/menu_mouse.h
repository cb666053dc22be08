// The mouse over a list: the hovered row, clicks and drags, the wheel's
// partner (scroll_menu_to_cursor is the keys' module), and the clicks that
// close a menu from outside it. A click counts only when the pointer moved
// at most 9 pixels while the button was down. Rows are found only after the
// list was laid out or drawn (has_been_drawn, rect, spacing).
#pragma once

#include <cstdint>

#include "core/xypair.h"
#include "slices/planks.h"

struct MenuDef;

// The game's "/mouse/mouse_menus" setting, or a modal tool screen open.
bool mouse_menus_enabled();

// hover from the pointer; true when it is over one of the list's rows.
bool update_menu_hover(MenuState& state);
// The cursor to the hovered row on a click (or, unless select_on_release,
// a held button) of the left or right button.
void mouse_select_menu_item(MenuState& state);
// The index of the shown row at (x, y), else first - 1.
std::int32_t mouse_menu_row_at(const MenuState& state, std::int32_t x, std::int32_t y);
// The row of rect at point, rows spacing pixels apart; -1 outside it or
// for spacing 0.
std::int32_t row_at_point(std::int32_t spacing, XYWHRect rect, XYPair point);

// Scrolls the list while one of buttons (a bit mask) drags over it further
// than min_drag pixels; dragging upwards shows later rows.
void mouse_drag_menu(MenuState& state, std::int32_t buttons, std::int32_t min_drag, double speed);
// A completed left click on the selected row. Any click clears a showing
// overlay message.
bool mouse_menu_left_click(MenuState& state);
// The top open menu asked to close: the Menu control, or a click outside
// it, unless it has no_close.
bool mouse_menu_cancel(const MenuDef& menu, MenuState& state);
// A left click that began while the menu was already shown, outside its box.
bool mouse_click_outside_menu(const MenuDef& menu);
bool mouse_right_click_outside_menu(const MenuDef& menu);
