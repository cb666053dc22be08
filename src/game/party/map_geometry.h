// Directions and distances on the current map, wrapping or cropped (map
// word 5: 1 wraps). Directions: 0 up (north), 1 right, 2 down, 3 left.
#pragma once

#include <cstdint>

#include "core/xypair.h"
#include "game/game_state.h"

// Whether the current map wraps around at its edges.
bool map_wraps();

// axis 0: x < 0 gives 3, x > 0 gives 1; axis 1: y < 0 gives 0, y > 0 gives
// 2; a zero component gives dflt.
std::int32_t axis_direction(XYPair v, std::int32_t axis, std::int32_t dflt);
// The direction from one tile toward another along the larger difference;
// equal tiles or a diagonal give dflt. On a wrapping map a difference above
// half the map reverses the answer.
std::int32_t direction_toward(XYPair from, XYPair to, std::int32_t dflt);
// |dx| + |dy| (saturated at the int32 limit).
std::int32_t tile_distance(XYPair a, XYPair b);
// |dx| + |dy| the short way round a wrapping map; square gets dx² + dy²
// (both saturated at the int32 limit).
std::int32_t wrapped_distance(XYPair a, XYPair b, std::int32_t& square);
// (d + turn x times) taken from its two low bits.
std::int32_t rotate_direction(std::int32_t d, std::int32_t turn, std::int32_t times = 1);
// Moves n in dir; on a wrapping map then wraps in units (1 tiles, 20
// pixels). Another dir moves nothing.
void step_in_direction(XYPair& pos, std::int32_t dir, std::int32_t n, std::int32_t unit);
void step_in_direction(std::int32_t& x, std::int32_t& y, std::int32_t dir, std::int32_t n, std::int32_t unit);
// x modulo (map width x unit), made non-negative; y likewise. An axis of
// size 0 (no map loaded) is left alone.
void wrap_map_position(std::int32_t& x, std::int32_t& y, std::int32_t unit);
// Wrapping map: wrap_map_position; else each clamped into 0..(size - 1) x
// unit.
void fit_to_map(std::int32_t& x, std::int32_t& y, std::int32_t unit);
// Wrapping map: the position wrapped, false. Else x and y clamped onto the
// map, a clamped axis clearing that axis of the motion; true when moved.
bool keep_on_map(TrailPoint& pos, HeroMotion& motion);
