#pragma once

// The menu engine's floor as a whole: the hooks it fills in the floors
// below, and its one reset.

// Fills the world's menu engine and text-box seams and the lower floors'
// menu hooks (planks, names, dialogs, waits). Called once by the player's
// start-up after install_game_hooks; tests call it when they need it.
void install_menus_hooks();

// Puts every module of the menu engine and the hooks it filled back to
// their start-up state.
void reset_menus_floor_state();
