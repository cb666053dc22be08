// The caterpillar trail: cats() holds the positions the leader walked,
// newest first, and each rank stands trail_index(rank) entries behind, so
// the followers walk where the leader walked. Entry 0 is the leader's.
#pragma once

#include <array>
#include <cstdint>

#include "core/xypair.h"
#include "game/game_state.h"

// Entries between two ranks: ceil(20 / leader speed) (speed clamped 1..20)
// with general bitset 41, else 5 (speed 4).
std::int32_t trail_gap();
// The trail entry of a rank: gap x rank. Never the rank itself.
std::int32_t trail_index(std::int32_t rank);
// The rank's entry of cats(): its position, height and facing.
TrailPoint& hero_trail_pos(std::int32_t rank);
// The same entry, by the name the party's callers use.
TrailPoint& heropos(std::int32_t rank);
// Single fields of the rank's entry.
std::int32_t& hero_trail_y(std::int32_t rank);
std::int32_t& hero_trail_dir(std::int32_t rank);
std::int32_t& trail_z_ref(std::int32_t rank);
// The rank's tile: its entry's pixels divided by 20 (toward zero), and its
// two halves.
XYPair hero_tile(std::int32_t rank);
std::int32_t hero_tile_x(std::int32_t rank);
std::int32_t hero_tile_y(std::int32_t rank);

// Every entry takes the leader's position and direction, height 0.
void reset_caterpillar_trail();
// Every entry moves one place back, the leader's stays; heights stay.
void shift_caterpillar_trail();
// The rank's block of entries to pixel position (x, y).
void place_hero_on_trail(std::int32_t rank, std::int32_t x, std::int32_t y);
// The rank's speed; a change of the leader's re-spaces the trail.
void set_hero_speed(std::int32_t rank, std::int32_t speed);
// Re-spaces the trail for the leader's speed now, after old_speed (-1
// none), filling the entries between the ranks by rounded even steps.
void interpolatecat(std::int32_t old_speed);
// A one-tile step in the rank's trail direction.
void start_hero_step(std::int32_t rank);

// Ticks in a row each rank's trail position has not changed.
std::array<std::int32_t, kActivePartySlots>& hero_still_ticks();

// Still ticks back to 0. The trail itself is the world state's.
void reset_trail_state();
