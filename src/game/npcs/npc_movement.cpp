/*
 * Advances the map's NPCs by one tick. For each active instance, update_npcs lets a standing one
 * choose a step, moves it by its speed, counts how long it has stood still and refreshes its
 * zones. Choosing only fills in xgo and ygo, the movement still to make; npc_move_tick tests and
 * spends it over the following ticks. A refused step clears both amounts and may change the
 * direction through npc_bumped, which shapes the next choice.
 */
#include "game/npcs/npc_movement.h"

#include <limits>

#include "core/hook_tables.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/npcs/npc_blocking.h"
#include "game/npcs/npc_table.h"
#include "game/npcs/npc_use.h"
#include "game/party/map_geometry.h"
#include "game/party/party_movement.h"
#include "game/party/trail.h"
#include "game/party/walls.h"
#include "game/suspend_bits.h"
#include "gamedata/general.h"
#include "graphics/tiles/tilemap.h"

namespace {

constexpr std::int32_t kWallFollowRightRetry = 13;
constexpr std::int32_t kWallFollowLeftRetry = 14;

// True at the start of a tile's worth of movement: 20 and 40 qualify, 16 does not. Obstacles are
// tested only then, so a step once begun is not stopped halfway by another mover.
bool starting_amount(std::int32_t go) { return go != 0 && go % kTileSize == 0; }

bool retrying_wall_follower(const NPCDefinition& def) {
  const std::int32_t type = GetNPCD(def, npcdMoveType);
  return type == kWallFollowRightRetry || type == kWallFollowLeftRetry;
}

bool rides_vehicle(std::int32_t index) {
  const VehicleState& v = vehicle_state();
  return v.active && v.npc == index;
}

// The ridden NPC keeps to the leader, except while the party walks onto it,
// walks ahead off it, or the dismount's scripts are being queued.
void follow_leader_as_vehicle(NPCInstance& npc) {
  const VehicleState& v = vehicle_state();
  if (v.ahead || v.trigger_cleanup || v.mounting) return;
  const TrailPoint& lead = hero_trail_pos(0);
  npc.x = lead.x;
  npc.y = lead.y;
  npc.z = lead.z;
  npc.d = lead.dir;
  // Sharing the leader's walk counter keeps the mount's animation in time with his.
  npc.fr = hero_motion()[0].walk_counter;
}

bool is_box_speaker(std::int32_t index) {
  return game_loop_hooks().textbox_showing() && textbox_state().speaker == index;
}

bool may_choose(std::int32_t index, const NPCInstance& npc) {
  if (npc.xgo != 0 || npc.ygo != 0) return false;
  // An instance on a path keeps going even while it speaks in a text box or NPCs are suspended;
  // those checks hold back only the movement types.
  if (npc_runtime()[std::size_t(index)].pathing != kNpcPathNone) return true;
  return !is_box_speaker(index) && !world_suspended(kSuspendNpcs) && !npc.suspend_move;
}

// Whether the instance itself reacts to a refused step: not while it is
// held still or walks a path.
bool reacts_itself(std::int32_t index, const NPCInstance& npc) {
  return !npc.suspend_move && npc_runtime()[std::size_t(index)].pathing == kNpcPathNone;
}

void touch_leader(std::int32_t index, const NPCDefinition& def) {
  // An open text box blocks touch activation, so an NPC pressing against the leader does not
  // trigger again during its own conversation.
  if (game_loop_hooks().textbox_showing() || GetNPCD(def, npcdActivation) != kActivationTouch) return;
  const NPCInstance& npc = npc_instances()[std::size_t(index)];
  const TrailPoint& lead = hero_trail_pos(0);
  if (within_a_tile({npc.x, npc.y}, {lead.x, lead.y}, kTileSize)) game_loop_hooks().use_npc(kUseByTouch, index);
}

}  // namespace

std::int32_t npc_speed(const NPCDefinition& def) {
  const std::int32_t speed = GetNPCD(def, npcdSpeed);
  return speed < 0 ? 0 : speed;
}

void npc_step(std::int32_t index, std::int32_t dir) {
  NPCInstance& npc = npc_instances()[std::size_t(index)];
  // Sets only one axis, so both amounts should be 0 beforehand, as may_choose ensures; a leftover
  // on the other axis would make the move diagonal.
  npc.d = dir & 3;
  switch (npc.d) {
    case 0: npc.ygo = kTileSize; break;
    case 1: npc.xgo = -kTileSize; break;
    case 2: npc.ygo = -kTileSize; break;
    default: npc.xgo = kTileSize; break;
  }
}

void update_npcs() {
  NPCInstances& npcs = npc_instances();
  for (std::int32_t i = 0; i < std::int32_t(npcs.size()) && i < kMapNPCInstances; ++i) {
    NPCInstance& npc = npcs[std::size_t(i)];
    if (npc.id <= 0) continue;
    const NPCDefinition* def = npc_instance_definition(npc);
    if (!def) continue;
    // Kept to tell below whether the tick really changed the position; a refused step counts as
    // standing still.
    const std::int32_t was_x = npc.x, was_y = npc.y;
    if (rides_vehicle(i)) follow_leader_as_vehicle(npc);
    else if (may_choose(i, npc)) npc_choose_move(i, *def);
    // Not an else branch: a step chosen just above starts moving in the same tick.
    if (npc.xgo != 0 || npc.ygo != 0) npc_move_tick(i, *def);
    std::int32_t& still = npc_runtime()[std::size_t(i)].stillticks;
    if (npc.x != was_x || npc.y != was_y) still = 0;
    else if (still < std::numeric_limits<std::int32_t>::max()) ++still;
    update_npc_zones(i);
  }
}

bool npc_move_tick(std::int32_t index, const NPCDefinition& def) {
  NPCInstance& npc = npc_instances()[std::size_t(index)];
  // Advances before the obstacle test, so a blocked NPC keeps stepping on the spot.
  advance_walk_counter(npc.fr);
  if (starting_amount(npc.xgo) || starting_amount(npc.ygo)) {
    std::int32_t reason = 0;
    if (npc_move_blocked(index, def, npc.xgo, npc.ygo, reason, nullptr)) {
      // Clearing both amounts lets may_choose offer a new choice on the next tick.
      npc.xgo = npc.ygo = 0;
      // While the leader stands in the way the turning types react once a
      // walk cycle; the retrying wall followers mark it every time.
      const bool leader_waits =
          reason == kNpcBlockedLeader && npc.fr != gen_period_span() && !retrying_wall_follower(def);
      if (!leader_waits && reacts_itself(index, npc)) npc_bumped(index, def, reason);
      touch_leader(index, def);
      return false;
    }
  }
  bool reached = false;
  const std::int32_t speed = npc_speed(def);
  // Without speed the remaining movement would never be used up, so it is dropped together with
  // the path.
  if (speed == 0) {
    npc.xgo = npc.ygo = 0;
    cancel_npc_pathing(index);
  } else {
    move_axis(npc.x, npc.xgo, speed);
    move_axis(npc.y, npc.ygo, speed);
    // With speed 4 a step of 20 runs 16, 12, 8, 4, 0, and the fifth tick returns true.
    reached = npc.xgo % kTileSize == 0 && npc.ygo % kTileSize == 0;
  }
  // keep_on_map works on the hero's types, so the NPC's values are carried over and only position
  // and remaining movement are copied back.
  TrailPoint pos{npc.x, npc.y, npc.z, npc.d};
  HeroMotion motion;
  motion.xgo = npc.xgo;
  motion.ygo = npc.ygo;
  const bool pushed_back = keep_on_map(pos, motion);
  npc.x = pos.x;
  npc.y = pos.y;
  npc.xgo = motion.xgo;
  npc.ygo = motion.ygo;
  // Being pushed back by the map edge is treated like running into a wall.
  if (pushed_back && reacts_itself(index, npc)) npc_bumped(index, def, kNpcBlockedWall);
  touch_leader(index, def);
  return reached;
}

void npc_bumped(std::int32_t index, const NPCDefinition& def, std::int32_t reason) {
  NPCInstance& npc = npc_instances()[std::size_t(index)];
  // Types 2 to 5 turn round, right, left or at random; type 3 facing left (3) ends up facing up
  // (0). The retrying followers keep their direction and only note the bump, and only for an NPC
  // or the leader, since walls are handled by their own turning.
  switch (GetNPCD(def, npcdMoveType)) {
    case 2: npc.d = rotate_direction(npc.d, 2); break;
    case 3: npc.d = rotate_direction(npc.d, 1); break;
    case 4: npc.d = rotate_direction(npc.d, -1); break;
    case 5: npc.d = random_int_below(4); break;
    case kWallFollowRightRetry:
    case kWallFollowLeftRetry:
      if (reason == kNpcBlockedNpc || reason == kNpcBlockedLeader) npc_runtime()[std::size_t(index)].bumped = true;
      break;
    default: break;
  }
}

void install_npc_movement_hooks() {
  GameLoopHooks h = game_loop_hooks();
  // Fills the hook only while it still holds the default, so one installed earlier by someone else
  // is kept.
  hooks::fill_if_default(h, default_game_loop_hooks(), &GameLoopHooks::update_npcs, update_npcs);
  set_game_loop_hooks(h);
}
