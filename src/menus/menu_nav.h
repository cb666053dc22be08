// Moving a list's cursor and scroll position by the keys, once a tick after
// input was sampled: wrap-around, paging, the ends, skipping rows that
// cannot be selected, scrolling a list without a cursor; the confirm and
// clipboard chords and the menu sounds. Keys are key codes of the input
// layer: negative numbers the controls (-2 up, -3 down, ...), others
// scancodes; a key fires when its state is above 1 (a press or a repeat).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "slices/planks.h"

struct BasicMenuItem;
struct MenuDef;
struct MenuOptions;

// Each returns true when pt or top changed. A one-row list never moves by
// keys.
bool usemenu(MenuState& state, std::int32_t prevkey = -2, std::int32_t nextkey = -3);
// The same over a cursor and top row kept in plain variables, for screens
// that keep no MenuState of their own list.
bool usemenu(std::int32_t& pt, std::int32_t& top, std::int32_t first, std::int32_t last, std::int32_t size,
             std::int32_t prevkey = -2, std::int32_t nextkey = -3);
// selectable[i] for item index i; an index outside the vector is not
// selectable. With nothing selectable the keys scroll the view and pt is
// first - 1.
bool usemenu_selectable(MenuState& state, const std::vector<bool>& selectable, std::int32_t prevkey = -2,
                        std::int32_t nextkey = -3);
// Rows whose unselectable is set are skipped; an empty vector or range only
// corrects the state.
bool usemenu_items(MenuState& state, const std::vector<BasicMenuItem>& items, std::int32_t prevkey = -2,
                   std::int32_t nextkey = -3);
// The same over a menu's items in display order.
bool menu_state_from_items(MenuState& state, const MenuDef& menu, std::int32_t prevkey = -2,
                           std::int32_t nextkey = -3);
// For a list without a cursor: true when top changed.
bool scroll_menu_by_keys(MenuState& state, std::int32_t upkey = -2, std::int32_t downkey = -3);

// pt into the list (first - 1 when it is empty), top after it, the hover.
void correct_menu_state(MenuState& state);
// top within the list and, with a cursor in it, keeping the cursor shown.
void menu_state_clamp_top(MenuState& state);
// The wheel over the list: four rows a notch, the cursor pulled into view.
// Nothing while the right button is held.
void scroll_menu_to_cursor(MenuState& state);

// A state for a list of rows laid out on the current page: the cursor on
// a selectable row (none when there is none) with a row of context above
// and below it. Without a size it takes the page's rows, or 21.
void menu_state_init_items(MenuState& state, const std::vector<BasicMenuItem>& items, const MenuOptions& options);
// A state for a list of texts; with no size given it follows the page.
void menu_state_init_strings(MenuState& state, const std::vector<std::string>& texts, const MenuOptions& options);

// A completed click on the selected row, or a confirm key (the use
// control, Enter, Space).
bool menu_confirm_pressed(MenuState& state);
// Ctrl+C, Ctrl+Insert, or Shift and Delete held together.
bool is_copy_keychord();
// Ctrl+V or Shift+Insert.
bool is_paste_keychord();

// sfx is a stored effect number, one above the effect; 0 plays nothing.
void menusound(std::int32_t sfx);
// The game's cursor sound when any key that moves a cursor fired.
void usemenusounds(std::int32_t prevkey = -2, std::int32_t nextkey = -3);
