// Interim: filled in by the NPC work.
#include "game/npcs/npc_use.h"

bool use_npc(std::int32_t, std::int32_t) { return false; }
std::int32_t npc_in_front_of_leader() { return -1; }
void refresh_npc_visibility() {}
void install_npc_use_hooks() {}
