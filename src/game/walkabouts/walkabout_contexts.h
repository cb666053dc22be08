// What a walkabout container shows, held in the slice's Context: an NPC
// instance or a party slot. The slice owns its context; nothing of either
// is saved.
#pragma once

#include <cstdint>
#include <string>

#include "slices/slice.h"

// The base of every context is the slice library's SliceContext.

class NPCSLICECONTEXT : public SliceContext {
 public:
  explicit NPCSLICECONTEXT(std::int32_t npc_index) : npc(npc_index) {}
  // "NPC ID " + definition index (id - 1) + " ref " + the NPC reference
  // (-1 - index).
  std::string description() override;
  std::int32_t npc;  // instance index
};

class HEROSLICECONTEXT : public SliceContext {
 public:
  explicit HEROSLICECONTEXT(std::int32_t party_slot) : slot(party_slot) {}
  // "Hero rank " + rank + "/slot " + slot + ": ID " + id + " " + name. The
  // rank is the caterpillar rank; a slot off the caterpillar (reserve or
  // empty) shows -1.
  std::string description() override;
  std::int32_t slot;
};

// The caterpillar rank of an occupied active slot (the occupied active
// slots before it); -1 for a reserve, empty or unknown slot. Reports
// nothing.
std::int32_t caterpillar_rank_of_slot(std::int32_t slot);
