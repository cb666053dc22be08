// NPC movement: once a tick every enabled instance may choose a step by its
// definition's movement type (or its path), walks at its speed, is stopped
// by what blocks it, and touches the leader.
#pragma once

#include <cstdint>

#include "gamedata/npcs.h"

void update_npcs();
// One tick of an instance's walk; true when it reached a tile this tick.
bool npc_move_tick(std::int32_t index, const NPCDefinition& def);
// The movement type (or the path) of an instance standing on a tile.
void npc_choose_move(std::int32_t index, const NPCDefinition& def);
// The turning types' answer to a refused step.
void npc_bumped(std::int32_t index, const NPCDefinition& def, std::int32_t reason);
// A step toward the instance's pathing target (type 15: the leader).
void npc_pathfind_step(std::int32_t index, const NPCDefinition& def);

// Fills GameLoopHooks::update_npcs.
void install_npc_movement_hooks();
