// The party's Order and Team screen: the four active slots in a row, the
// player picking one hero and then another place to swap them; as the Team
// screen also the reserve heroes (the locked ones are not listed) and a
// "REMOVE" row that stands for an empty reserve slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "slices/planks.h"

struct HeroSwapMenuState {
  std::int32_t active_pt = 0;  // the active-row cursor, 0-3
  MenuState reserve;           // pt -1 while the cursor is in the active row
  // -1 none; 0-3 an active slot; 4 + r row r of the reserve list.
  std::int32_t selected = -1;
  std::vector<std::int32_t> row_slot;  // the party slot of each row; -1 none
  std::vector<std::string> captions;
  std::int32_t widest = 0;  // characters
  std::int32_t shown = 0;   // rows on screen
  std::string info;
  bool team_mode = false;
  std::int32_t tog = 0;  // the flash phase
  bool quit = false;
  std::int32_t page_copy = -1;
};

// Modal; returns when the player closes the screen.
void hero_swap_menu(bool team_mode);
// The reserve rows and the "REMOVE" row, from the party as it is.
void build_reserve_list(HeroSwapMenuState& state);
void draw_hero_swap_menu(HeroSwapMenuState& state, std::int32_t page);
// The mouse step of one tick; true when it counts as a use press.
bool hero_swap_menu_mouse(HeroSwapMenuState& state);
// A use press with the cursors and the selection as they are.
void hero_swap_menu_use(HeroSwapMenuState& state);

// Fills the world's hero_swap_menu slot while it holds its default.
void install_hero_swap_menu_hooks();
// Takes the slot back where it still holds ours.
void reset_hero_swap_menu_state();
