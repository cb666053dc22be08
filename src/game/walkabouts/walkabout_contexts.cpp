/*
 * Writes the text that identifies a walkabout slice by its NPC instance or party slot, and works
 * out the caterpillar rank shown for heroes.
 */
#include "game/walkabouts/walkabout_contexts.h"

#include "game/game_state.h"

std::string NPCSLICECONTEXT::description() {
  const NPCInstances& instances = npc_instances();
  // An index outside the list reads as id 0 and so shows as NPC ID -1.
  const std::int64_t id =
      npc >= 0 && std::size_t(npc) < instances.size() ? instances[std::size_t(npc)].id : 0;
  return "NPC ID " + std::to_string(id - 1) + " ref " + std::to_string(-1 - std::int64_t{npc});
}

std::int32_t caterpillar_rank_of_slot(std::int32_t slot) {
  if (slot < 0 || slot >= kActivePartySlots || !party().holds(slot) || party()[slot].id < 0) return -1;
  std::int32_t rank = 0;
  // With slots 0 and 2 filled and slot 1 empty, slot 2 has rank 1.
  for (std::int32_t s = 0; s < slot; s++)
    if (party()[s].id >= 0) rank++;
  return rank;
}

std::string HEROSLICECONTEXT::description() {
  const bool known = party().holds(slot);
  const std::int32_t id = known ? party()[slot].id : -1;
  const std::string name = known ? party()[slot].name : "";
  return "Hero rank " + std::to_string(caterpillar_rank_of_slot(slot)) + "/slot " + std::to_string(slot) +
         ": ID " + std::to_string(id) + " " + name;
}
