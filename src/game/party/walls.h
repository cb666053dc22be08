// Walls: the pass map's edge bits (1 north, 2 east, 4 south, 8 west), the
// zone that frees its own tile's edges, the map's edge and the vehicles'
// blocking tile types; and the movement tests pathfinding asks of a rank.
#pragma once

#include <cstdint>

#include "core/xypair.h"

struct NpcGrid;
struct NPCDefinition;
struct NPCInstance;

// Pass map bits beyond the walls.
constexpr std::int32_t kPassHarmBit = 64;
// Tiles of this zone do not stop a mover leaving them by their own walls.
constexpr std::int32_t kZoneIgnoreOwnWalls = 10000;

// Reasons hero_move_blocked gives.
constexpr std::int32_t kBlockedByWall = 1;
constexpr std::int32_t kBlockedByNpc = 4;

// The pass map word of a tile, offmap for a tile off the map.
std::int32_t pass_word(std::int32_t tx, std::int32_t ty, std::int32_t offmap);

// An NPC definition's activation (field 8): 1 touch, 2 step-on.
constexpr std::int32_t kActivationTouch = 1;
constexpr std::int32_t kActivationStepOn = 2;

// The definition an enabled instance (id above 0) shows, null for a
// disabled one or an id its pool lacks: such an NPC is never tested.
const NPCDefinition* npc_instance_definition(const NPCInstance& npc);

// Whether a step from tile (tx, ty) in dir is walled (true blocked). Tiles
// off the map have all walls with offmap_walls, none without; edge_only
// tests only the map's edge. vehicle adds the ridden vehicle's blocked-by
// tile type.
bool check_wall_edges(std::int32_t tx, std::int32_t ty, std::int32_t dir, bool vehicle, bool offmap_walls,
                      bool edge_only);
// Tests only a starting step (a non-zero multiple of 20), y first, then x;
// a blocked axis is cleared. True when either was. Off the map is walled.
bool wall_test_step(std::int32_t tx, std::int32_t ty, std::int32_t& xgo, std::int32_t& ygo, bool vehicle,
                    bool edge_only);
// The debug switch, or a vehicle in use that passes walls or whose
// override type the rank's tile has.
bool hero_ignores_walls(std::int32_t rank);
// For pathfinding: whether the rank's move (xgo, ygo) is blocked, and why
// (kBlockedByWall, kBlockedByNpc; 0 free). Without a grid every NPC is
// tested, with one its cell at the destination.
bool hero_move_blocked(std::int32_t rank, std::int32_t xgo, std::int32_t ygo, std::int32_t& reason,
                       const NpcGrid* grid);
// A one-tile step in dir.
bool hero_dir_blocked(std::int32_t rank, std::int32_t dir, std::int32_t& reason, const NpcGrid* grid);
// The same as if the rank stood still on tile; its position and motion are
// restored.
bool hero_step_blocked_from(std::int32_t rank, XYPair tile, std::int32_t dir, std::int32_t& reason,
                            const NpcGrid* grid);
