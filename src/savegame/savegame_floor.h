#pragma once

// The save games' floor as a whole: the hooks it fills in the floors below
// (the player's save folder and slots, the menus' save and load slots, the
// insert codes' saved values), and its one reset.

// Called once by the player's start-up after install_tools_hooks.
void install_savegame_hooks();
// Puts every module of the floor and the hooks it filled back to their
// start-up state.
void reset_savegame_floor_state();
