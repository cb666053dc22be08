// Interim: filled in by the NPC work.
#include "game/npcs/npc_blocking.h"

bool npc_move_blocked(std::int32_t, const NPCDefinition&, std::int32_t, std::int32_t, std::int32_t& reason,
                      const NpcGrid*) {
  reason = 0;
  return false;
}
bool npc_dir_blocked(std::int32_t, const NPCDefinition&, std::int32_t, std::int32_t& reason, const NpcGrid*) {
  reason = 0;
  return false;
}
bool npc_instance_dir_blocked(std::int32_t, std::int32_t, std::int32_t& reason, const NpcGrid*) {
  reason = 0;
  return false;
}
bool npc_dir_blocked_from(std::int32_t, XYPair, std::int32_t, std::int32_t& reason, const NpcGrid*) {
  reason = 0;
  return false;
}
bool npc_wall_blocked(std::int32_t, std::int32_t) { return false; }
bool npc_wall_blocked_from(std::int32_t, XYPair, std::int32_t) { return false; }
bool movers_collide(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t) {
  return false;
}
bool within_a_tile(XYPair, XYPair, std::int32_t) { return false; }
bool destination_in_zone(std::int32_t, XYPair, std::int32_t, std::int32_t) { return false; }
std::int32_t npc_at_pixel(XYPair, std::int32_t, bool) { return -1; }
void update_npc_zones(std::int32_t) {}
void install_npc_blocking_hooks() {}
