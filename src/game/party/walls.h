// Walls: the pass map's edge bits, the zone that frees its own tile's
// edges, the map's edge and the vehicles' blocking tile types.
#pragma once

#include <cstdint>

#include "core/xypair.h"

struct NpcGrid;

// Whether a step from tile (tx, ty) in dir is walled (true blocked). Tiles
// off the map have all walls with offmap_walls, none without; edge_only
// tests only the map's edge.
bool check_wall_edges(std::int32_t tx, std::int32_t ty, std::int32_t dir, bool vehicle, bool offmap_walls,
                      bool edge_only);
// Tests only a starting step (a non-zero multiple of 20), y first, then x;
// a blocked axis is cleared. True when either was. Off the map is walled.
bool wall_test_step(std::int32_t tx, std::int32_t ty, std::int32_t& xgo, std::int32_t& ygo, bool vehicle,
                    bool edge_only);
// The debug switch, or a vehicle that passes walls.
bool hero_ignores_walls(std::int32_t rank);
// For pathfinding: whether the rank's move (xgo, ygo) is blocked, and why
// (1 a wall, 4 an NPC). Without a grid every NPC is tested, with one its
// cell at the destination.
bool hero_move_blocked(std::int32_t rank, std::int32_t xgo, std::int32_t ygo, std::int32_t& reason,
                       const NpcGrid* grid);
// A one-tile step in dir.
bool hero_dir_blocked(std::int32_t rank, std::int32_t dir, std::int32_t& reason, const NpcGrid* grid);
// The same as if the rank stood still on tile; its position and motion are
// restored.
bool hero_step_blocked_from(std::int32_t rank, XYPair tile, std::int32_t dir, std::int32_t& reason,
                            const NpcGrid* grid);
