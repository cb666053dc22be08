#include "savegame/load_into_play.h"

#include <string>
#include <vector>

#include "core/messages.h"
#include "core/hook_tables.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/party/party.h"
#include "game/party/trail.h"
#include "game/party/walls.h"
#include "game/vehicles/vehicles.h"
#include "game/walkabouts/walkabouts.h"
#include "gamedata/npcs.h"
#include "gamedata/session.h"
#include "savegame/save_slots.h"
#include "script/fibres.h"

namespace {

constexpr std::int32_t kLoadgameScriptWord = 57;

void queue_load_script(std::int32_t slot, const std::string& prefix) {
  const std::int32_t script = gen()[kLoadgameScriptWord];
  if (script <= 0) return;
  std::vector<std::int32_t>& extra = play_state().load_game_args;
  const std::int32_t n = std::int32_t(extra.size());
  trigger_script(script, n + 1, true, "loadgame", "", 0);
  TRIGGER_SCRIPT_ARG(0, prefix == "quick" ? -1 : slot, "slot");
  for (std::int32_t i = 0; i < n; ++i) TRIGGER_SCRIPT_ARG(i + 1, extra[std::size_t(i)], "custom arg");
  extra.clear();
}

// The saved ride holds only the NPC's instance: the map entered may have
// lost that NPC since, or hide it by its tags.
void check_saved_ride() {
  VehicleState& v = vehicle_state();
  if (!v.active) return;
  NPCInstances& npcs = npc_instances();
  const std::int32_t index = v.npc;
  // An instance outside the table counts as one the map lacks.
  const std::int32_t id = index >= 0 && index < std::int32_t(npcs.size()) ? npcs[std::size_t(index)].id : 0;
  const std::string ref = "Vehicle NPC ref " + std::to_string(-1 - index) + " in save state ";
  if (id == 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, ref + "does not exist in game anymore");
    force_dismount();
    return;
  }
  if (id < 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, ref + "is now disabled by tags");
    force_dismount();
    return;
  }
  if (const NPCDefinition* def = npc_instance_definition(npcs[std::size_t(index)])) {
    v.id = GetNPCD(*def, npcdVehicle) - 1;
    load_vehicle_def(game_lump("veh"), v, v.id);
  }
  create_walkabout_shadow(npc_walkabouts()[std::size_t(index)]);
}

}  // namespace

void load_game_slot(std::int32_t slot, const std::string& prefix) {
  loadgame(slot, prefix);
  interpolatecat(-1);
  queue_load_script(slot, prefix);
  // The map's entry keeps the NPCs the save brought instead of placing
  // the map's own; told that it follows a load, it keeps the saved ride
  // rather than dismounting at once.
  same_map() = true;
  game_loop_hooks().enter_map(false, true);
  check_saved_ride();
  party_changed();
}

void install_load_into_play_hooks() {
  GameLoopHooks loop = game_loop_hooks();
  hooks::fill_if_default(loop, default_game_loop_hooks(), &GameLoopHooks::load_game_slot, load_game_slot);
  set_game_loop_hooks(loop);
}

void reset_load_into_play_state() {
  GameLoopHooks loop = game_loop_hooks();
  loop.load_game_slot = default_game_loop_hooks().load_game_slot;
  set_game_loop_hooks(loop);
}
