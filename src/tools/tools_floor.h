#pragma once

// The built-in tools' floor as a whole: the hooks it fills in the floors
// below (the host tools, the script engine's prompts and help, the slices'
// decoded text files), and its one reset.

// Called once by the player's start-up after install_menus_hooks; tests
// call it when they need it.
void install_tools_hooks();

// Puts every module of the tools and the hooks they filled back to their
// start-up state.
void reset_tools_floor_state();
