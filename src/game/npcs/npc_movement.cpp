// Interim: filled in by the NPC movement work.
#include "game/npcs/npc_movement.h"

void update_npcs() {}
bool npc_move_tick(std::int32_t, const NPCDefinition&) { return false; }
void npc_choose_move(std::int32_t, const NPCDefinition&) {}
void npc_bumped(std::int32_t, const NPCDefinition&, std::int32_t) {}
void npc_pathfind_step(std::int32_t, const NPCDefinition&) {}
void install_npc_movement_hooks() {}
