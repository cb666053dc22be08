#pragma once

// The commands of the world: the rows that the script engine cannot run on
// its own because they read or change the game's state (tags, the party, the
// map). They join the engine's table once, at start-up, after the world's
// hooks are in place.

// The screens the commands open, built on floors above. A null slot means
// the default given with it.
struct CommandScreenHooks {
  // The in-game debug menu (opendebugmenu). Default: nothing.
  void (*game_debug_menu)() = nullptr;
};
void set_command_screen_hooks(const CommandScreenHooks& hooks);
const CommandScreenHooks& command_screen_hooks();

// Adds the world's rows to the script engine's table, each waiting command
// with the world's wait check. Called once by the player's start-up, right
// after install_game_hooks.
void register_world_commands();

// The command table back to the engine's own rows and the screen hooks to
// their defaults (for tests).
void reset_commands_floor_state();
