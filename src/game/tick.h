// The tick of the game on the map, in its fixed order: input, the game
// logic, a requested load, the party's death, drawing and presenting, the
// delayed song and fade-in, the wait. The game loop runs it; battles and
// screens that return into the map run its parts.
#pragma once

#include <cstdint>

// One tick. false when the tick loop ends here (a game switch, quit or new
// game): the frame was drawn but not presented, and no wait was made.
bool game_tick();
// The game logic of a tick: the menus, the scripts, the main menu key, the
// player's movement, the text box, the party, the NPCs and the slices.
void game_logic();
// The party was wiped out: the death script, else a fade and the quit.
void party_wipe();
// Starts the queued triggers, runs the interpreter, then serves the
// scripts' requests: text box, door, battle, map reload, NPC use.
void process_scripts();
// A text box shows, a fade-in is queued, the free camera is on, the game
// suspended player input (gen word 44 bit 1) or a vehicle is busy.
bool player_input_blocked();
// Active party slots holding a hero whose current HP is above 0 or whose
// maximum HP is below 1.
std::int32_t count_living_heroes();
bool party_is_dead();

// The frame's two screen steps, which tests watch. Empty slots:
// draw_game_screen and present_game_page (game/game_screen.h).
struct TickScreenHooks {
  void (*draw)() = nullptr;
  void (*present)() = nullptr;
};
void set_tick_screen_hooks(const TickScreenHooks& hooks);
const TickScreenHooks& tick_screen_hooks();

// The "-debugkeys" option: the debug keys work even where the game turns
// them off (general bitset 8).
void set_debug_keys_option(bool on);
bool debug_keys_option();
// The option off, the screen hooks and the mouse's click time at their
// start.
void reset_tick_state();
