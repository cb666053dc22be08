#pragma once

// The built-in tools' floor as a whole: the hooks it fills in the floors
// below (the host tools, the script engine's prompts and help, the slices'
// decoded text files), what it asks of the player, and its one reset.

// What every modal loop of the tools asks of the program above them.
struct ToolsFloorHooks {
  // True once a headless run has nothing more to give (its replay ended):
  // a loop waiting for the user then gives up as if cancelled, so that the
  // run can end. Default: never (the player fills it).
  bool (*headless_end)() = nullptr;
};
// Empty slots take the defaults.
void set_tools_floor_hooks(const ToolsFloorHooks& hooks);
const ToolsFloorHooks& tools_floor_hooks();
// tools_floor_hooks().headless_end(), as each loop's cancel test reads it.
bool tools_headless_end();

// Called once by the player's start-up after install_menus_hooks; tests
// call it when they need it.
void install_tools_hooks();

// Puts every module of the tools and the hooks they filled back to their
// start-up state, the floor's own hooks above to their defaults.
void reset_tools_floor_state();
