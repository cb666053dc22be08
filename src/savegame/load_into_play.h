// Loading a save into the running game: after the tick's reset, the save
// read, the caterpillar rebuilt, the game's load script queued with its
// arguments, the saved map entered and the ride checked against the NPC it
// was on.
#pragma once

#include <cstdint>
#include <string>

// Loads slot (the quick-save when prefix is "quick") into the reset game.
// A save that can't be read is reported by loadgame; play goes on from
// what was read.
void load_game_slot(std::int32_t slot, const std::string& prefix);

// Fills the loop's load_game_slot slot.
void install_load_into_play_hooks();
void reset_load_into_play_state();
