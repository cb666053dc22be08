#pragma once

// The full screens a player opens (the save and load menus first): the
// hooks they fill in the floors below, and the floor's one reset.

// Called once by the player's start-up after register_world_commands.
void install_screens_hooks();
// Puts every module of the floor and the hooks it filled back to their
// start-up state.
void reset_screens_floor_state();
