#pragma once

// The commands of the world: the rows that the script engine cannot run on
// its own because they read or change the game's state (tags, the party, the
// map). They join the engine's table once, at start-up, after the world's
// hooks are in place.

// Adds the world's rows to the script engine's table. Called once by the
// player's start-up, right after install_game_hooks.
void register_world_commands();

// The command table back to the engine's own rows (for tests).
void reset_commands_floor_state();
