// The party's walk, once a tick: walls and NPCs test each rank's starting
// step, the ranks move, the trail follows the leader, and a finished step
// of the leader triggers what the tile holds (harm, step-on NPCs, doors,
// random battles, the each-step script).
#pragma once

#include <cstdint>

#include "game/party/step_triggers.h"

// One tick of the party's movement and of the leader's finished step.
// A non-zero force runs the step triggers when the leader stands on a tile
// even though it did not just finish a step.
void update_heroes_and_steps(std::int32_t force);
// The zones under the rank's tile, sorted, into its HeroMotion::zones.
void update_hero_zones(std::int32_t rank);
// One axis of a tick's move, for every walker: the amount still to go
// moves toward 0 by min(speed, |go|), the position against its sign,
// saturating at the int32 ends.
void move_axis(std::int32_t& position, std::int32_t& go, std::int32_t speed);
// A walk counter one on, wrapping within 0 .. 2P - 1 (P the walk frame
// period).
void advance_walk_counter(std::int32_t& counter);
// A new game's party on the map's start tile: speeds, trail, the last save
// slot, money, the inventory emptied, the plot strings' colours.
void place_party_at_start();

// Fills GameLoopHooks::update_heroes_and_steps and place_party_at_start.
void install_party_movement_hooks();
