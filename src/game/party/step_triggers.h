// What the leader's finished step sets off, in this order: step-on NPCs,
// a door, a random battle, the map's each-step script. The battle itself is
// only asked for (PlayState::random_battle); the tick fights it once the
// party has moved.
#pragma once

#include <cstdint>

// The triggers of a step; leader_moved says the leader walked onto the
// tile this tick (doors wait for that).
void run_step_triggers(bool leader_moved);
// A formation of formation set `set`, chosen at random with the rotation
// index; -1 when the set has none.
std::int32_t choose_random_formation(std::int32_t set);
