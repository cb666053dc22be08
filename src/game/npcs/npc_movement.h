// NPC movement: once a tick every enabled instance may choose a step by its
// definition's movement type (or its path), walks at its speed, is stopped
// by what blocks it, and touches the leader.
#pragma once

#include <cstdint>

#include "gamedata/npcs.h"

// Movement types (definition field 2) the world treats apart.
constexpr std::int32_t kMoveWalkInPlace = 8;
constexpr std::int32_t kMovePathToLeader = 15;

// Ticks an instance waits after a search that found no way.
constexpr std::int32_t kNpcPathCooldown = 10;
// Nodes one NPC search may open and close.
constexpr std::int32_t kNpcSearchLimit = 1000;

void update_npcs();
// One tick of an instance's walk; true when it reached a tile this tick.
bool npc_move_tick(std::int32_t index, const NPCDefinition& def);
// The movement type (or the path) of an instance standing on a tile.
void npc_choose_move(std::int32_t index, const NPCDefinition& def);
// The turning types' answer to a refused step.
void npc_bumped(std::int32_t index, const NPCDefinition& def, std::int32_t reason);
// A step toward the instance's pathing target (type 15: the leader).
void npc_pathfind_step(std::int32_t index, const NPCDefinition& def);

// The instance faces dir and starts a one-tile step that way.
void npc_step(std::int32_t index, std::int32_t dir);
// The definition's speed; one below 0 counts as 0, since its step would
// grow the walk still to go without end.
std::int32_t npc_speed(const NPCDefinition& def);

// Fills GameLoopHooks::update_npcs.
void install_npc_movement_hooks();
