// Whether an NPC's step is free: walls, its restriction and avoidance
// zones, other NPCs and the leader; and the geometry the movement and the
// pathfinder share with it.
#pragma once

#include <cstdint>

#include "core/xypair.h"
#include "gamedata/npcs.h"

struct NpcGrid;

// Why a step was refused; 0 free.
constexpr std::int32_t kNpcBlockedWall = 1;
constexpr std::int32_t kNpcBlockedRestriction = 2;
constexpr std::int32_t kNpcBlockedAvoidance = 3;
constexpr std::int32_t kNpcBlockedNpc = 4;
constexpr std::int32_t kNpcBlockedLeader = 5;

// The instance's move (xgo, ygo) from where it stands; reason set, true
// when blocked. With a grid, other NPCs are its cell at the destination.
bool npc_move_blocked(std::int32_t index, const NPCDefinition& def, std::int32_t xgo, std::int32_t ygo,
                      std::int32_t& reason, const NpcGrid* grid);
// A one-tile step in dir.
bool npc_dir_blocked(std::int32_t index, const NPCDefinition& def, std::int32_t dir, std::int32_t& reason,
                     const NpcGrid* grid);
// The same, the definition looked up (an instance without one is free).
bool npc_instance_dir_blocked(std::int32_t index, std::int32_t dir, std::int32_t& reason, const NpcGrid* grid);
// As if the instance stood still on tile; its position and motion are kept.
bool npc_dir_blocked_from(std::int32_t index, XYPair tile, std::int32_t dir, std::int32_t& reason,
                          const NpcGrid* grid);
// Walls and zones only: reasons 4 and 5 count as free.
bool npc_wall_blocked(std::int32_t index, std::int32_t dir);
bool npc_wall_blocked_from(std::int32_t index, XYPair tile, std::int32_t dir);

// Whether two movers are bound for the same tile.
bool movers_collide(std::int32_t ax, std::int32_t ay, std::int32_t axgo, std::int32_t aygo, std::int32_t bx,
                    std::int32_t by, std::int32_t bxgo, std::int32_t bygo);
// Two pixel positions within a tile of each other (20 on a cropped map
// whatever radius is).
bool within_a_tile(XYPair a, XYPair b, std::int32_t radius);
// Whether the tile a mover at position walks to with (xgo, ygo) is in zone.
bool destination_in_zone(std::int32_t zone, XYPair position, std::int32_t xgo, std::int32_t ygo);
// The index of the n-th (from 0) instance whose 20x20 box holds map pixel
// p; disabled ones counted with include_disabled. -1 none.
std::int32_t npc_at_pixel(XYPair p, std::int32_t n, bool include_disabled);
// The instance's zone list from its tile.
void update_npc_zones(std::int32_t index);

// Fills the world's NPC obstruction seams (movers_collide, within_a_tile,
// npc_move_blocked, update_npc_zones).
void install_npc_blocking_hooks();
