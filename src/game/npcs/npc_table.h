// The world's own fields of each NPC instance, kept beside game data's
// instance table (whose records know nothing of slices, zones or paths):
// entry i belongs to npc_instances()[i]. The walkabout of an instance is
// npc_walkabouts()[i] (game/walkabouts/walkabouts.h). An NPC reference, as
// scripts hold it, is -1 - index.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/xypair.h"
#include "gamedata/npcs.h"

// Pathing modes of an instance.
constexpr std::int32_t kNpcPathNone = 0;
constexpr std::int32_t kNpcPathToNpc = 1;
constexpr std::int32_t kNpcPathToTile = 2;

struct NpcRuntime {
  std::vector<std::int32_t> zones;  // the zone ids at its tile, sorted
  std::int32_t stillticks = 0;      // ticks in a row its position did not change
  std::int32_t pathing = kNpcPathNone;
  std::int32_t cooldown = 0;  // ticks before the next search
  std::int32_t target_x = -1, target_y = -1;
  std::int32_t target_npc = 0;  // instance index
  bool stop_when_reached = false;
  std::int32_t stop_after_stillticks = 0;  // 0 never
  bool bumped = false;                     // wall followers: the last step met an NPC or hero
};

std::array<NpcRuntime, kMapNPCInstances>& npc_runtime();

// The definition an enabled or disabled instance names (|id| - 1 in its
// pool), null when the pool lacks it.
const NPCDefinition* npc_definition_of(std::int32_t index);

// The pathing fields to none: mode 0, targets -1, target NPC 0, the flags
// and counters 0.
void cancel_npc_pathing(std::int32_t index);
// Zones freed, walkabout deleted, every field of both records 0.
void free_npc_instance(std::int32_t index);
void free_npc_instances();

// A reference (-300..-1) or an NPC id (0 and up: the copy-th instance, from
// 0, of that definition in pool) to an instance index; -1 when none.
// Silent.
std::int32_t find_npc_instance(std::int32_t reference_or_id, std::int32_t copy, std::int32_t pool);
// For script commands, reported with the command's name. The instance a
// reference names, or the first instance of NPC id in pool; -1 after a
// report at level (0 silent).
std::int32_t get_valid_npc(std::int32_t reference_or_id, std::int32_t level, std::int32_t pool);
// A reference (pool -1: not given) or an id in pool to its definition id
// and pool; false after a report at level 5.
bool get_valid_npc_with_pool(std::int32_t reference_or_id, std::int32_t pool, std::int32_t& id,
                             std::int32_t& out_pool);

// Enabled instances whose tile (pixel position / 20) is tile: how many, and
// the index of the n-th (from 0) in table order, -1 none.
std::int32_t count_npcs_at_tile(XYPair tile);
std::int32_t npc_at_tile(XYPair tile, std::int32_t n);

// What the waits ask: whether an enabled NPC has walk left, whether one
// follows a path; for a reference or id (pool 0), -1 no such NPC, 0
// standing, 1 walking or pathing.
bool any_npc_walking();
bool any_npc_pathing();
std::int32_t npc_walking(std::int32_t reference);

// Fills NPCHooks::free_npc_instance, the script engine's NPC questions
// (ScriptRunHooks any_npc_walking, any_npc_pathing, npc_walking).
void install_npc_table_hooks();
// The runtime table emptied and the hooks taken back.
void reset_npc_table_state();
