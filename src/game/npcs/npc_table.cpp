/*
 * Keeps the world's runtime record of each NPC instance and answers lookups across it, the
 * instance table and the definition pools. The runtime, instance and walkabout tables share one
 * index. An instance's id carries its state: 0 is an empty entry, n + 1 an enabled NPC of
 * definition n, and -(n + 1) a disabled one. Scripts name an NPC by negative reference or by
 * definition id; find_npc_instance resolves either silently, while the get_valid functions report
 * failures. The loaders and the script engine reach this code through hooks, so these must be
 * installed first.
 */
#include "game/npcs/npc_table.h"

#include <cstdlib>
#include <string>

#include "game/game_state.h"
#include "game/walkabouts/walkabouts.h"
#include "script/run_hooks.h"
#include "script/scripterr.h"
#include "slices/slice.h"

namespace {

std::array<NpcRuntime, kMapNPCInstances> g_runtime;

// One index reads both tables, so it must fit both. The test for a negative index comes first, as
// the cast to size_t would turn it into a huge number.
bool in_table(std::int32_t index) {
  return index >= 0 && std::size_t(index) < npc_instances().size() && std::size_t(index) < g_runtime.size();
}

bool walking(const NPCInstance& npc) { return npc.xgo != 0 || npc.ygo != 0; }

// Whole-number division puts an NPC in mid-step on the tile its position still falls in: x 39 is
// tile 1, x 40 is tile 2.
bool enabled_on_tile(const NPCInstance& npc, XYPair tile) {
  return npc.id > 0 && npc.x / 20 == tile.x && npc.y / 20 == tile.y;
}

// The loaders free instances by reference; one of the table is freed whole,
// any other only emptied.
void free_instance_of_loader(NPCInstance& instance) {
  NPCInstances& npcs = npc_instances();
  // Only for an address inside the table does the pointer difference give an index, and with it
  // the walkabout and runtime record to free.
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

std::int32_t count_npcs_at_tile(XYPair tile) {
  std::int32_t n = 0;
  for (const NPCInstance& npc : npc_instances()) n += enabled_on_tile(npc, tile);
  return n;
}

// The count moves on only for a match, since && stops before it otherwise; n 0 is thus the first
// NPC on the tile, and a negative n finds none.
std::int32_t npc_at_tile(XYPair tile, std::int32_t n) {
  const NPCInstances& npcs = npc_instances();
  std::int32_t seen = 0;
  for (std::size_t i = 0; i < npcs.size(); ++i)
    if (enabled_on_tile(npcs[i], tile) && seen++ == n) return std::int32_t(i);
  return -1;
}

std::int32_t npc_walking(std::int32_t reference) {
  const std::int32_t i = find_npc_instance(reference, 0, 0);
  // Needed for references too: find_npc_instance turns them into an index without looking at the
  // table.
  if (!in_table(i)) return -1;
  const NPCInstance& npc = npc_instances()[std::size_t(i)];
  if (npc.id <= 0) return 0;
  // A pathing NPC may stand between two steps with no walk left, so the mode is asked as well and
  // a wait does not take it for finished.
  return walking(npc) || g_runtime[std::size_t(i)].pathing != kNpcPathNone ? 1 : 0;
}

std::array<NpcRuntime, kMapNPCInstances>& npc_runtime() { return g_runtime; }

const NPCDefinition* npc_definition_of(std::int32_t index) {
  if (!in_table(index)) return nullptr;
  const NPCInstance& npc = npc_instances()[std::size_t(index)];
  BoundedArray<NPCDefinitionPool>& pools = npc_pools();
  if (npc.id == 0 || !pools.holds(npc.pool)) return nullptr;
  // Widened before the absolute value, because the lowest 32-bit id has no positive 32-bit
  // counterpart. Ids 5 and -5 both give definition 4.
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
  // A reference to the table's own pointer, so clearing it below clears the entry;
  // refresh_npc_visibility makes a new walkabout only where the entry is null.
  Slice*& walkabout = npc_walkabouts()[std::size_t(index)];
  DeleteSlice(walkabout);
  walkabout = nullptr;
  npc_instances()[std::size_t(index)] = NPCInstance{};
  NpcRuntime& r = g_runtime[std::size_t(index)];
  // Assigned from a fresh vector so the zone list's memory goes too.
  r = NpcRuntime{};
  // A fresh record starts with targets of -1, but a freed entry holds 0, so this must follow the
  // assignment.
  r.target_x = r.target_y = 0;
}

void free_npc_instances() {
  for (std::int32_t i = 0; in_table(i); ++i) free_npc_instance(i);
}

// A reference is only converted: -1 gives 0 and -5 gives 4, even if that entry is empty or past
// the table's end. The caller must check the index.
std::int32_t find_npc_instance(std::int32_t reference_or_id, std::int32_t copy, std::int32_t pool) {
  if (reference_or_id < -kMapNPCInstances) return -1;
  if (reference_or_id < 0) return -reference_or_id - 1;
  BoundedArray<NPCDefinitionPool>& pools = npc_pools();
  if (!pools.holds(pool) || std::size_t(reference_or_id) >= pools[pool].size()) return -1;
  const NPCInstances& npcs = npc_instances();
  std::int32_t seen = 0;
  for (std::size_t i = 0; i < npcs.size(); ++i) {
    // The id sought is positive, so disabled copies are passed over and do not count toward copy.
    if (npcs[i].id != reference_or_id + 1 || npcs[i].pool != pool) continue;
    if (seen++ == copy) return std::int32_t(i);
  }
  return -1;
}

void install_npc_table_hooks() {
  // The whole hook set is read, changed and written back, which keeps the hooks others have
  // filled.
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
  // Each hook is cleared only while it still points here, so one installed later by someone else
  // survives the reset.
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

std::int32_t get_valid_npc(std::int32_t reference_or_id, std::int32_t level, std::int32_t pool) {
  const std::string name = current_command_name() + ": ";
  const NPCInstances& npcs = npc_instances();
  if (reference_or_id < 0) {
    const std::int64_t i = -std::int64_t(reference_or_id) - 1;
    if (i >= std::int64_t(npcs.size())) {
      scripterr(name + "invalid NPC reference " + std::to_string(reference_or_id), level);
      return -1;
    }
    // Only an empty entry is refused; a disabled instance stays reachable by reference, whereas
    // the search by id below finds enabled ones alone.
    if (npcs[std::size_t(i)].id == 0) {
      scripterr(name + "invalid NPC reference " + std::to_string(reference_or_id) + " (maybe the NPC was deleted?)", level);
      return -1;
    }
    return std::int32_t(i);
  }
  for (std::size_t i = 0; i < npcs.size(); ++i)
    if (npcs[i].id == std::int64_t(reference_or_id) + 1 && npcs[i].pool == pool) return std::int32_t(i);
  scripterr(name + "invalid npc reference; no NPCs of ID " + std::to_string(reference_or_id) + " from pool " +
                std::to_string(pool) + " exist",
            level);
  return -1;
}

bool get_valid_npc_with_pool(std::int32_t reference_or_id, std::int32_t pool, std::int32_t& id,
                             std::int32_t& out_pool) {
  const std::string name = current_command_name() + ": ";
  BoundedArray<NPCDefinitionPool>& pools = npc_pools();
  auto defined = [&](std::int32_t p, std::int64_t n) { return pools.holds(p) && n >= 0 && n < std::int64_t(pools[p].size()); };
  if (reference_or_id < 0 && pool != -1) {
    scripterr(name + "npc pool argument is only allowed when using an NPC ID, but an NPC reference was used", 5);
    return false;
  }
  if (reference_or_id < 0) {
    // The pool passed here plays no part for a reference, and a failure has already been reported
    // by the call.
    const std::int32_t i = get_valid_npc(reference_or_id, 5, 0);
    if (i < 0) return false;
    const NPCInstance& npc = npc_instances()[std::size_t(i)];
    const std::int64_t n = std::llabs(npc.id) - 1;
    // An instance can name a definition its pool does not hold, so the id is checked before it is
    // handed out; id and out_pool stay unchanged on failure.
    if (!defined(npc.pool, n)) {
      scripterr(name + "NPC reference " + std::to_string(reference_or_id) + " is for a disabled NPC with invalid ID " +
                    std::to_string(npc.id) + " (the map must be incompletely loaded)",
                5);
      return false;
    }
    id = std::int32_t(n);
    out_pool = npc.pool;
    return true;
  }
  if (pool == -1) pool = 0;
  if (!pools.holds(pool)) {
    scripterr(name + "invalid NPC pool " + std::to_string(pool), 5);
    return false;
  }
  if (!defined(pool, reference_or_id)) {
    scripterr(name + "invalid NPC ID " + std::to_string(reference_or_id), 5);
    return false;
  }
  id = reference_or_id;
  out_pool = pool;
  return true;
}
