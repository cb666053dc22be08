/*
 * Carries out the use of an NPC and decides which instances are enabled. A use gives the item,
 * turns the NPC, sets its one-time flag, queues its script, boards its vehicle and opens its text
 * box, in that order and as far as the definition asks. Without a text box it refreshes visibility
 * itself, so an NPC hidden by the flag just set goes at once. Disabling negates the id and drops
 * the walkabout and zones, which lets a later refresh enable the same definition again.
 */
#include "game/npcs/npc_use.h"

#include <cstdlib>
#include <string>

#include "core/bitarray.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/menus/menu_stack.h"
#include "game/npcs/npc_table.h"
#include "game/party/map_geometry.h"
#include "game/party/trail.h"
#include "game/party/walls.h"
#include "game/state/tags.h"
#include "game/textboxes/textboxes.h"
#include "game/vehicles/vehicles.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "script/fibres.h"
#include "slices/slice.h"

namespace {

constexpr std::int32_t kTile = 20;
constexpr std::int32_t kFaceNoTurn = 2;

bool in_table(std::int32_t index) {
  return index >= 0 && std::size_t(index) < npc_instances().size() && std::size_t(index) < npc_runtime().size();
}

std::int32_t sign(std::int32_t v) { return (v > 0) - (v < 0); }

bool ridden(std::int32_t index) {
  const VehicleState& v = vehicle_state();
  return v.active && v.npc == index;
}

bool usable_in_front(std::int32_t index) {
  const NPCInstance& npc = npc_instances()[std::size_t(index)];
  if (npc.id <= 0 || npc.suspend_use || ridden(index)) return false;
  const NPCDefinition* def = npc_definition_of(index);
  return def && GetNPCD(*def, npcdActivation) != kActivationStepOn;
}

// The reverse of a step, so that one walking off a tile walks back onto it.
std::int32_t walk_back(std::int32_t go) {
  // Position minus remaining walk is the destination, so turning back flips the sign and leaves
  // the part already walked: with 6 of 20 pixels to go, 14 are done and the result is -14. A walk
  // of 0 stays 0.
  return saturate_int32(-std::int64_t{sign(go)} * (kTile - std::llabs(std::int64_t{go})));
}

void queue_npc_script(std::int32_t index, const NPCDefinition& def) {
  // Read before use_npc refreshes visibility, which may negate the id; until then id - 1 is the
  // definition number.
  const NPCInstance& npc = npc_instances()[std::size_t(index)];
  trigger_script(GetNPCD(def, npcdScript), 2, true, "NPC",
                 "NPC ID " + std::to_string(npc.id - 1) + " at " + std::to_string(npc.x) + "," + std::to_string(npc.y),
                 0);
  TRIGGER_SCRIPT_ARG(0, GetNPCD(def, npcdScriptArg), "arg");
  TRIGGER_SCRIPT_ARG(1, -1 - index, "npcref");
}

void board(std::int32_t index, std::int32_t field) {
  if (field < 0) {
    // The vehicle would be a record before the lump's first.
    const std::int32_t definition = npc_instances()[std::size_t(index)].id - 1;
    debug_at_errlvl(ErrorLevel::ErrorLine, "use NPC: NPC ID " + std::to_string(definition) + " names vehicle " +
                                               std::to_string(std::int64_t{field} - 1) + ", which cannot exist");
    return;
  }
  // Boarding over a ride in progress would keep its speed, tag and a raised
  // boat.
  get_off_for_another_vehicle();
  // The field holds the vehicle number plus one: field 3 mounts vehicle 2. The caller has already
  // ruled out 0, which means no vehicle.
  mount_vehicle(field - 1, index, false);
}

bool visible(const NPCDefinition& def) {
  return check_tag_or_onetime(GetNPCD(def, npcdTag1), true) && check_tag_or_onetime(GetNPCD(def, npcdTag2), true) &&
         !check_tag_condition(onetime(), GetNPCD(def, npcdUsetag), false);
}

void disable(std::int32_t index, std::int64_t k) {
  // k is |id| - 1, so ids 7 and -7 both end as -7 and disabling twice changes nothing.
  npc_instances()[std::size_t(index)].id = std::int32_t(-(k + 1));
  DeleteSlice(npc_walkabouts()[std::size_t(index)]);
  // Swapping with an empty vector releases the memory as well; clear() would keep the capacity.
  std::vector<std::int32_t>().swap(npc_runtime()[std::size_t(index)].zones);
}

bool use_npc_hook(std::int32_t mode, std::int32_t index) {
  return use_npc(mode, index == -1 ? npc_in_front_of_leader() : index);
}

}  // namespace

bool use_npc(std::int32_t mode, std::int32_t index) {
  if (!in_table(index)) return false;
  NPCInstance& npc = npc_instances()[std::size_t(index)];
  // Suspended use holds off keys and touches, but a script may still use the NPC.
  if (npc.suspend_use && mode != kUseByScript) return false;
  const NPCDefinition* found = npc.id > 0 ? npc_definition_of(index) : nullptr;
  if (!found) return false;
  // The definition pool may move while the use runs (a box's party change).
  const NPCDefinition def = *found;

  const std::int32_t item = GetNPCD(def, npcdItem);
  if (item != 0) {
    menu_screen_hooks().getitem(item - 1, 1);
    // Item tags are brought up to date first, because the visibility checks further down depend on
    // tags.
    evaluate_item_tags();
  }
  TextboxState& box = textbox_state();
  box.speaker_dir = -1;
  if (mode != kUseByScript && GetNPCD(def, npcdFaceType) != kFaceNoTurn) {
    // The old direction must be saved before the turn, as the text box uses it to turn the speaker
    // back. The -1 above marks a use that turned nobody.
    box.speaker_dir = npc.d;
    npc.d = rotate_direction(hero_trail_pos(0).dir, 2);
  }
  const std::int32_t flag = GetNPCD(def, npcdUsetag);
  if (flag > 0) setbit(onetime(), onetime().first(), flag, 1);
  if (GetNPCD(def, npcdScript) > 0) queue_npc_script(index, def);
  if (const std::int32_t vehicle = GetNPCD(def, npcdVehicle); vehicle != 0) board(index, vehicle);
  if (const std::int32_t text = GetNPCD(def, npcdTextbox); text > 0) {
    textbox_state().speaker = index;
    show_textbox(text);
  } else {
    refresh_npc_visibility();
  }
  update_menu_item_visibility();
  return true;
}

std::int32_t npc_in_front_of_leader() {
  const TrailPoint& leader = hero_trail_pos(0);
  XYPair front{leader.x, leader.y};
  step_in_direction(front, leader.dir, kTile, kTile);
  NPCInstances& npcs = npc_instances();
  for (std::int32_t i = 0; in_table(i); ++i) {
    if (!usable_in_front(i)) continue;
    NPCInstance& npc = npcs[std::size_t(i)];
    if (npc.x == front.x && npc.y == front.y) return i;
    // Goes on only when exactly one axis is off the tile grid, as in a straight step between two
    // tiles. An NPC aligned on both axes was settled by the test above.
    if ((npc.x % kTile != 0) == (npc.y % kTile != 0)) continue;
    // A script may have given any walk; the sums are taken in 64 bits.
    std::int32_t dx = saturate_int32(std::int64_t{npc.x} - npc.xgo);
    std::int32_t dy = saturate_int32(std::int64_t{npc.y} - npc.ygo);
    fit_to_map(dx, dy, kTile);
    if (dx == front.x && dy == front.y) return i;
    // The tile it is leaving lies one tile against the walk. At x 46 with xgo 6 it is bound for 40
    // and came from 60; if 60 is in front, xgo becomes -14 and it walks back there.
    if (std::int64_t{dx} + sign(npc.xgo) * kTile == front.x && std::int64_t{dy} + sign(npc.ygo) * kTile == front.y) {
      npc.xgo = walk_back(npc.xgo);
      npc.ygo = walk_back(npc.ygo);
      return i;
    }
  }
  return -1;
}

void refresh_npc_visibility() {
  NPCInstances& npcs = npc_instances();
  BoundedArray<NPCDefinitionPool>& pools = npc_pools();
  for (std::int32_t i = 0; in_table(i); ++i) {
    NPCInstance& npc = npcs[std::size_t(i)];
    if (npc.id == 0) continue;
    const std::int64_t k = std::llabs(std::int64_t{npc.id}) - 1;
    // An instance whose definition is absent is disabled but keeps its number, so it can return
    // once the pool holds that definition.
    if (!pools.holds(npc.pool) || std::uint64_t(k) >= pools[npc.pool].size()) {
      disable(i, k);
      continue;
    }
    if (!visible(pools[npc.pool][std::size_t(k)])) {
      disable(i, k);
      continue;
    }
    // Makes a disabled id positive again and leaves an enabled one as it was; the walkabout is
    // created only if the entry has none.
    npc.id = std::int32_t(k + 1);
    if (!npc_walkabouts()[std::size_t(i)]) create_npc_walkabout(i);
  }
}

void install_npc_use_hooks() {
  GameLoopHooks loop = game_loop_hooks();
  hooks::fill_if_default(loop, default_game_loop_hooks(), &GameLoopHooks::use_npc, use_npc_hook);
  set_game_loop_hooks(loop);
  WorldSeams seams = world_seams();
  seams.refresh_npc_visibility = refresh_npc_visibility;
  set_world_seams(seams);
}
