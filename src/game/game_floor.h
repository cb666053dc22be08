#pragma once

#include <cstdint>

// The world's floor as a whole: the hooks it fills in the floors below, and
// its one reset.

// Fills the lower floors' hook tables that the world answers. Called once by
// the player's start-up; tests call it when they need the world's answers.
void install_game_hooks();

// Whether party rank 0-3 has walk left or follows a path.
bool hero_walking(std::int32_t rank);

// The game's records back to a new game's start, as far as the modules
// built so far hold them; what else a full reset clears (tags, money,
// globals, the slice tree) is not done here. Fills GameLoopHooks::reset_game.
void interim_reset_game();

// Puts every module of the world's floor and its hook tables back to their
// start-up state, so tests pass in any order.
void reset_game_floor_state();
