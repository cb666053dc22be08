// Doors: a door is a tile of a map; its links say to which door of which
// map it leads, each under up to two tag conditions.
#pragma once

#include <cstdint>

#include "core/xypair.h"
#include "gamedata/maplumps.h"

// The first door in use on the tile of the current map, else -1.
std::int32_t find_door_at(XYPair tile);
// The first link (0..199) from door whose both tag conditions hold, else
// -1. A link's condition 0 holds.
std::int32_t find_door_link(std::int32_t door, const Door& record, const MapDoorLinks& links);
// The link out of door on map (-1 the current map): false when the door is
// out of range (an error line), not in use, or no link qualifies.
bool door_lookup(DoorLink& out, std::int32_t door, std::int32_t map);
// Goes through door: the new map is entered with the leader on the
// destination door, behind a fade when fade. A link to a map the game does
// not have is reported and nothing moves.
void use_door(std::int32_t door, bool fade);
// After the leader's step: the door under the leader, if any, is used
// (not while riding a vehicle that ignores doors, nor while doors are
// suspended).
void check_for_door();
// For script commands. Door id of map (-1 or the current map: the doors in
// memory) into door; false, silently, for an id outside 0-99 or an
// unreadable door, and after "invalid map number <n>" (level 5) for a map
// the game lacks.
bool valid_map(Door& door, std::int32_t id, std::int32_t map);
// The door exists, else "invalid (non-existent) door object" (and " id
// <n>" for an id of 0 or more) at level 5.
bool valid_door(const Door& door, std::int32_t id);

// Fills GameLoopHooks::use_door.
void install_doors_hooks();
