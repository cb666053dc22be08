// Interim: filled in by the NPC work.
#include "game/npcs/npc_table.h"

#include "game/game_state.h"

namespace {
std::array<NpcRuntime, kMapNPCInstances> g_runtime;
}  // namespace

std::array<NpcRuntime, kMapNPCInstances>& npc_runtime() { return g_runtime; }
const NPCDefinition* npc_definition_of(std::int32_t) { return nullptr; }
void cancel_npc_pathing(std::int32_t) {}
void free_npc_instance(std::int32_t) {}
void free_npc_instances() {}
std::int32_t find_npc_instance(std::int32_t, std::int32_t, std::int32_t) { return -1; }
void install_npc_table_hooks() {}
void reset_npc_table_state() {}
