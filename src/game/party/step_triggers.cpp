/*
 * Carries out what follows when the leader stands on a tile. The order is fixed in
 * run_step_triggers, and each stage reads the leader's position for itself. Random battles depend
 * on two values that last from step to step: the countdown in PlayState, which decides when, and
 * the rotation index here, which decides which formation. A chosen battle is only noted in
 * PlayState, or handed to a script in its place.
 */
#include "game/party/step_triggers.h"

#include <algorithm>
#include <string>

#include "core/random.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/doors.h"
#include "game/map/enter_map.h"
#include "game/map/map_data.h"
#include "game/party/trail.h"
#include "game/party/walls.h"
#include "game/state/tags.h"
#include "game/suspend_bits.h"
#include "game/vehicle_bits.h"
#include "game/world_seams.h"
#include "gamedata/enemies.h"
#include "gamedata/npcs.h"
#include "gamedata/session.h"
#include "graphics/tiles/tilemap.h"
#include "script/fibres.h"

namespace {

constexpr std::int32_t kFormationsInSet = 20;

// Where the last random formation was picked. It lives as long as the
// program: no new game, map or battle resets it, and no save holds it.
std::int32_t g_formation_rotation = 0;


void step_on_npcs() {
  const VehicleState& v = vehicle_state();
  const TrailPoint& lead = cats()[0];
  NPCInstances& npcs = npc_instances();
  for (std::int32_t i = 0; i < std::int32_t(npcs.size()); ++i) {
    const NPCInstance& npc = npcs[i];
    const NPCDefinition* def = npc_instance_definition(npc);
    if (!def || GetNPCD(*def, npcdActivation) != kActivationStepOn) continue;
    // While riding, the vehicle's own NPC is skipped, and the others react only if the vehicle has
    // the step-on bit.
    if (v.active && (i == v.npc || !vehicle_bit(kVehicleStepOnBit))) continue;
    // Positions must match to the pixel, so an NPC between two tiles is not stepped on.
    if (npc.x == lead.x && npc.y == lead.y) game_loop_hooks().use_npc(1, i);
  }
}

void random_battle_step() {
  PlayState& p = play_state();
  if (world_suspended(kSuspendRandomEnemies) || world_seams().random_battles_disabled() || p.queued_fade_in.pending)
    return;
  const XYPair tile = hero_tile(0);
  std::int32_t set = readblock(&foe_map(), tile.x, tile.y, 0);
  const VehicleState& v = vehicle_state();
  if (v.active) {
    // A positive word replaces the tile's formation set, -1 turns battles off, and 0 keeps the
    // tile's set.
    const std::int32_t riding = v.definition[kVehicleRandomBattlesWord];
    if (riding > 0) set = riding;
    else if (riding == -1) set = 0;
  }
  if (set < 1) return;
  FormationSet formations;
  LOADFORMATIONSET(formations, set);
  // A failed tag returns before the countdown, so such steps do not bring a battle closer.
  if (!check_tag_or_onetime(formations.tag, true)) return;
  // A script or a save may have left the countdown anywhere.
  p.random_battle_countdown = std::int32_t(std::clamp<std::int64_t>(
      std::int64_t(p.random_battle_countdown) - formations.frequency, INT32_MIN, INT32_MAX));
  // From 100 with a frequency of 8, twelve steps leave 4 and the thirteenth reaches -4 and goes
  // on. The countdown is then drawn anew, even if the set turns out to have no formation.
  if (p.random_battle_countdown > 0) return;
  p.random_battle_countdown = random_around(100, 60);
  const std::int32_t formation = choose_random_formation(set);
  const std::int32_t script = pick_script_id(gmap_word(13), gen()[218]);
  if (script == 0) {
    if (formation >= 0) p.random_battle = formation;
    return;
  }
  trigger_script(script, 2, true, "instead-of-battle",
                 "triggered at " + std::to_string(tile.x) + "," + std::to_string(tile.y), 0);
  TRIGGER_SCRIPT_ARG(0, formation, "formation");
  TRIGGER_SCRIPT_ARG(1, set, "formation set");
}

void each_step_script() {
  const std::int32_t script = pick_script_id(gmap_word(14), gen()[216]);
  if (script == 0) return;
  const XYPair tile = hero_tile(0);
  trigger_script(script, 3, true, "eachstep", "map " + std::to_string(current_map()), 0);
  TRIGGER_SCRIPT_ARG(0, tile.x, "tile x");
  TRIGGER_SCRIPT_ARG(1, tile.y, "tile y");
  TRIGGER_SCRIPT_ARG(2, cats()[0].dir, "direction");
}

}  // namespace

void run_step_triggers(bool leader_moved) {
  if (!world_suspended(kSuspendObstruction)) step_on_npcs();
  if (leader_moved) check_for_door();
  random_battle_step();
  each_step_script();
}

std::int32_t choose_random_formation(std::int32_t set) {
  FormationSet formations;
  LOADFORMATIONSET(formations, set);
  const auto& f = formations.formations;
  // Without this return the inner loop below would never end on a set whose entries are all -1.
  if (std::none_of(f.begin(), f.end(), [](std::int32_t id) { return id >= 0; })) return -1;
  const std::int32_t turns = random_int_below(random_around(19, 27)) + 1;
  for (std::int32_t t = 0; t < turns; ++t) {
    do {
      // Each turn moves to the next filled entry, wrapping at the end. With 5, -1, 7 and the rest
      // -1, one turn from index 0 gives 7 and a second gives 5.
      g_formation_rotation = (g_formation_rotation + 1) % kFormationsInSet;
    } while (f[std::size_t(g_formation_rotation)] == -1);
  }
  return f[std::size_t(g_formation_rotation)];
}
