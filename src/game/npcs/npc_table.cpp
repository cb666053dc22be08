#include "game/npcs/npc_table.h"

#include <cstdlib>

#include "game/game_state.h"
#include "game/walkabouts/walkabouts.h"
#include "script/run_hooks.h"
#include "slices/slice.h"

namespace {

std::array<NpcRuntime, kMapNPCInstances> g_runtime;

bool in_table(std::int32_t index) {
  return index >= 0 && std::size_t(index) < npc_instances().size() && std::size_t(index) < g_runtime.size();
}

bool walking(const NPCInstance& npc) { return npc.xgo != 0 || npc.ygo != 0; }


// The loaders free instances by reference; one of the table is freed whole,
// any other only emptied.
void free_instance_of_loader(NPCInstance& instance) {
  NPCInstances& npcs = npc_instances();
  if (!npcs.empty() && &instance >= npcs.data() && &instance < npcs.data() + npcs.size()) {
    const std::int32_t i = std::int32_t(&instance - npcs.data());
    if (in_table(i)) return free_npc_instance(i);
  }
  instance = NPCInstance{};
}

}  // namespace

bool any_npc_walking() {
  const NPCInstances& npcs = npc_instances();
  for (const NPCInstance& npc : npcs)
    if (npc.id > 0 && walking(npc)) return true;
  return false;
}

bool any_npc_pathing() {
  const NPCInstances& npcs = npc_instances();
  for (std::int32_t i = 0; in_table(i); ++i)
    if (npcs[std::size_t(i)].id > 0 && g_runtime[std::size_t(i)].pathing != kNpcPathNone) return true;
  return false;
}

std::int32_t npc_walking(std::int32_t reference) {
  const std::int32_t i = find_npc_instance(reference, 0, 0);
  if (!in_table(i)) return -1;
  const NPCInstance& npc = npc_instances()[std::size_t(i)];
  if (npc.id <= 0) return 0;
  return walking(npc) || g_runtime[std::size_t(i)].pathing != kNpcPathNone ? 1 : 0;
}

std::array<NpcRuntime, kMapNPCInstances>& npc_runtime() { return g_runtime; }

const NPCDefinition* npc_definition_of(std::int32_t index) {
  if (!in_table(index)) return nullptr;
  const NPCInstance& npc = npc_instances()[std::size_t(index)];
  BoundedArray<NPCDefinitionPool>& pools = npc_pools();
  if (npc.id == 0 || !pools.holds(npc.pool)) return nullptr;
  const std::int64_t k = std::llabs(std::int64_t{npc.id}) - 1;
  const NPCDefinitionPool& pool = pools[npc.pool];
  if (std::uint64_t(k) >= pool.size()) return nullptr;
  return &pool[std::size_t(k)];
}

void cancel_npc_pathing(std::int32_t index) {
  if (!in_table(index)) return;
  NpcRuntime& r = g_runtime[std::size_t(index)];
  r.pathing = kNpcPathNone;
  r.target_x = r.target_y = -1;
  r.target_npc = 0;
  r.stop_when_reached = false;
  r.stop_after_stillticks = 0;
  r.cooldown = 0;
}

void free_npc_instance(std::int32_t index) {
  if (!in_table(index)) return;
  Slice*& walkabout = npc_walkabouts()[std::size_t(index)];
  DeleteSlice(walkabout);
  walkabout = nullptr;
  npc_instances()[std::size_t(index)] = NPCInstance{};
  NpcRuntime& r = g_runtime[std::size_t(index)];
  // Assigned from a fresh vector so the zone list's memory goes too.
  r = NpcRuntime{};
  r.target_x = r.target_y = 0;
}

void free_npc_instances() {
  for (std::int32_t i = 0; in_table(i); ++i) free_npc_instance(i);
}

std::int32_t find_npc_instance(std::int32_t reference_or_id, std::int32_t copy, std::int32_t pool) {
  if (reference_or_id < -kMapNPCInstances) return -1;
  if (reference_or_id < 0) return -reference_or_id - 1;
  BoundedArray<NPCDefinitionPool>& pools = npc_pools();
  if (!pools.holds(pool) || std::size_t(reference_or_id) >= pools[pool].size()) return -1;
  const NPCInstances& npcs = npc_instances();
  std::int32_t seen = 0;
  for (std::size_t i = 0; i < npcs.size(); ++i) {
    if (npcs[i].id != reference_or_id + 1 || npcs[i].pool != pool) continue;
    if (seen++ == copy) return std::int32_t(i);
  }
  return -1;
}

void install_npc_table_hooks() {
  NPCHooks npcs = npc_hooks();
  npcs.free_npc_instance = free_instance_of_loader;
  set_npc_hooks(npcs);
  ScriptRunHooks run = script_run_hooks();
  run.any_npc_walking = any_npc_walking;
  run.any_npc_pathing = any_npc_pathing;
  run.npc_walking = npc_walking;
  set_script_run_hooks(run);
}

void reset_npc_table_state() {
  for (NpcRuntime& r : g_runtime) r = NpcRuntime{};
  NPCHooks npcs = npc_hooks();
  if (npcs.free_npc_instance == &free_instance_of_loader) {
    npcs.free_npc_instance = nullptr;
    set_npc_hooks(npcs);
  }
  ScriptRunHooks run = script_run_hooks();
  if (run.any_npc_walking == &any_npc_walking) run.any_npc_walking = nullptr;
  if (run.any_npc_pathing == &any_npc_pathing) run.any_npc_pathing = nullptr;
  if (run.npc_walking == &npc_walking) run.npc_walking = nullptr;
  set_script_run_hooks(run);
}
