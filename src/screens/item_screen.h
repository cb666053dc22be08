// The item screen: the inventory as a menu of planks built from two slice
// collections the game may restyle (the screen, kind 1, and one plank per
// slot, kind 2), with a DONE, an AUTOSORT and a TRASH button. An item is
// used by picking it up and putting it down on its own plank, moved by
// putting it down on another slot's plank, thrown away on the trash button.
#pragma once

#include <cstdint>

#include "slices/planks.h"

struct Slice;

// One open item screen. Planks carry their inventory slot in extra 0, the
// buttons -1.
struct ItemScreenState {
  PlankState planks;  // planks.m: the screen's root; planks.cur: the cursor
  SliceRef hover, held, previous_cursor;
  bool refresh = false, quit = false, reselect = false, use_again = false;
  std::int32_t result = 0;  // the text box to show; a positive one closes
  std::int32_t page = -1;   // the page the screen opened over
  ItemScreenState() = default;
  ItemScreenState(const ItemScreenState&) = delete;
  ItemScreenState& operator=(const ItemScreenState&) = delete;
  ~ItemScreenState();
};

// The screen; the text box to show after it, 0 none.
std::int32_t items_menu();

// A plank or one of the three buttons.
bool is_item_plank(Slice* sl);
// The plank's look: 0/1 a button or usable item, 2/3 empty or unusable,
// 4/5 undroppable (the odd one under the cursor), 6/7/8 the same three
// picked up. A slot past the inventory is logged and taken as empty.
std::int32_t item_plank_state(const ItemScreenState& state, Slice* plank);
void update_item_plank(ItemScreenState& state, Slice* plank);
// The colours of one of a plank's slices in a look.
void item_plank_look(Slice* sl, std::int32_t plank_state);

// Opens the screen's tree over the page on screen (collection kind 1) and
// builds the planks; what items_menu does before its first tick.
void item_screen_open(ItemScreenState& state);
// The planks again from the inventory, keeping the cursor's place when
// state.reselect.
void item_screen_refresh(ItemScreenState& state);
// One tick after the input was sampled: keys, mouse, rebuild. False once
// the screen closes.
bool item_screen_tick(ItemScreenState& state);
void item_screen_use_action(ItemScreenState& state);
void item_screen_usable_item_action(ItemScreenState& state);
// The hover plank from the mouse; true when it changed.
bool update_plank_hover(ItemScreenState& state);
// While buttons drag further than min_drag pixels, the list follows the
// mouse's vertical movement of this tick.
void plank_menu_drag_scroll(ItemScreenState& state, std::int32_t buttons, std::int32_t min_drag);

// Fills the world's items_menu slot while it holds its default.
void install_item_screen_hooks();
void reset_item_screen_state();
