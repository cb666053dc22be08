// The movement types an instance standing on a tile chooses its next step
// by, wall following among them, and its pathfinding.
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/messages.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_blocking.h"
#include "game/npcs/npc_movement.h"
#include "game/npcs/npc_table.h"
#include "game/party/map_geometry.h"
#include "game/pathing/astar.h"
#include "game/party/party_movement.h"
#include "game/party/trail.h"
#include "graphics/tiles/tilemap.h"

namespace {

constexpr std::int32_t kAxisX = 0;
constexpr std::int32_t kAxisY = 1;
// Map word of the default pathfinding obstruction mode.
constexpr std::int32_t kPathModeWord = 378;
constexpr std::int32_t kPathIgnoreNpcs = 2;

// No bounds check here: callers must pass an index valid in both tables.
NPCInstance& instance(std::int32_t index) { return npc_instances()[std::size_t(index)]; }
NpcRuntime& runtime(std::int32_t index) { return npc_runtime()[std::size_t(index)]; }

std::int32_t rounded_tile(std::int32_t pixels) {
  // Under the default rounding mode, halves go to the even tile: 30 pixels (1.5) gives 2, and 50
  // pixels (2.5) also gives 2.
  return std::int32_t(std::nearbyint(double(pixels) / kTileSize));
}

XYPair instance_tile(const NPCInstance& npc) { return {rounded_tile(npc.x), rounded_tile(npc.y)}; }

// True in in_100 cases out of 100; 0 never succeeds.
bool chance(std::int32_t in_100) { return random_int_below(100) < in_100; }

void wander(std::int32_t index) {
  const NPCInstance& npc = instance(index);
  const TrailPoint& lead = hero_trail_pos(0);
  // Near the leader a step starts on 5 percent of the calls instead of 25, so a wanderer tends to
  // linger there. The direction is random and not tested first; npc_move_tick refuses a blocked
  // one.
  const std::int32_t odds = within_a_tile({npc.x, npc.y}, {lead.x, lead.y}, kTileSize) ? 5 : 25;
  if (chance(odds)) npc_step(index, random_int_below(4));
}

// One axis of the simple follower: toward the leader's pixel position; the
// far side of a wrapping map is reached the other way round.
std::int32_t toward_on_axis(std::int32_t from, std::int32_t to, std::int32_t size_in_tiles, std::int32_t less,
                            std::int32_t more) {
  // Already level on this axis, so any of the four directions may come up, including one along the
  // other axis.
  if (from == to) return random_int_below(4);
  std::int32_t dir = to < from ? less : more;
  const std::int64_t diff = std::llabs(std::int64_t(to) - from);
  // Half the map in pixels is tiles * 10. With 30 columns that is 300: going from x = 20 to x =
  // 560 is a distance of 540, so the direction is turned round to cross the edge.
  if (map_wraps() && diff > std::int64_t(size_in_tiles) * (kTileSize / 2)) dir = rotate_direction(dir, 2);
  return dir;
}

std::int32_t simple_follow_direction(const NPCInstance& npc) {
  const TrailPoint& lead = hero_trail_pos(0);
  const XYPair size = map_size();
  // An even draw picks the axis anew for each step, so the path staggers towards the leader
  // without looking at obstacles.
  if (chance(50)) return toward_on_axis(npc.y, lead.y, size.y, 0, 2);
  return toward_on_axis(npc.x, lead.x, size.x, 3, 1);
}

// Types 9 and 10: v is the way toward the leader (9) or away from it (10);
// the axis first chosen is left for the other when its step is blocked.
void chase_axis(std::int32_t index, const NPCDefinition& def, XYPair v, std::int32_t axis, bool may_fall_back) {
  NPCInstance& npc = instance(index);
  if (may_fall_back) {
    // Only the preferred axis is tested. The other one is taken as it is, and if it is blocked
    // too, npc_move_tick refuses the step and the choice is made again later.
    std::int32_t reason = 0;
    if (npc_dir_blocked(index, def, axis_direction(v, axis, npc.d), reason, nullptr))
      axis = axis == kAxisX ? kAxisY : kAxisX;
  }
  npc_step(index, axis_direction(v, axis, npc.d));
}

XYPair leader_offset(const NPCInstance& npc) {
  const XYPair lead = hero_tile(0);
  const XYPair own = instance_tile(npc);
  return {lead.x - own.x, lead.y - own.y};
}

void chase_leader(std::int32_t index, const NPCDefinition& def) {
  const XYPair v = leader_offset(instance(index));
  // An axis without any difference gives no way to go, so the other axis is used and the fallback
  // is turned off.
  if (v.x == 0) return chase_axis(index, def, v, kAxisY, false);
  if (v.y == 0) return chase_axis(index, def, v, kAxisX, false);
  // The smaller difference is closed first.
  chase_axis(index, def, v, std::abs(v.x) > std::abs(v.y) ? kAxisY : kAxisX, true);
}

void avoid_leader(std::int32_t index, const NPCDefinition& def) {
  const XYPair toward = leader_offset(instance(index));
  const XYPair v{-toward.x, -toward.y};
  if (v.x == 0) return chase_axis(index, def, v, kAxisY, false);
  if (v.y == 0) return chase_axis(index, def, v, kAxisX, false);
  // The reverse preference of the chase: the larger gap is widened first. With the leader 2 tiles
  // right and 5 down, v is (-2, -5) and the NPC tries up before left.
  chase_axis(index, def, v, std::abs(v.y) > std::abs(v.x) ? kAxisY : kAxisX, true);
}

// The wall tests a follower turns by: every obstruction, or (the retrying
// types) walls and zones alone.
struct WallTests {
  std::int32_t index;
  // Held by reference, so a WallTests must not outlive the definition; here it lives only for one
  // follow_wall call.
  const NPCDefinition& def;
  bool walls_only;
  bool blocked(std::int32_t dir) const {
    if (walls_only) return npc_wall_blocked(index, dir);
    std::int32_t reason = 0;
    return npc_dir_blocked(index, def, dir, reason, nullptr);
  }
  bool blocked_from(XYPair tile, std::int32_t dir) const {
    if (walls_only) return npc_wall_blocked_from(index, tile, dir);
    std::int32_t reason = 0;
    return npc_dir_blocked_from(index, tile, dir, reason, nullptr);
  }
};

// Keeps a wall on the side turn points to (1 right, -1 left).
void follow_wall(const WallTests& test, std::int32_t turn) {
  NPCInstance& npc = instance(test.index);
  // a is the side the wall should be on. Facing up with turn 1, a is right.
  const std::int32_t a = rotate_direction(npc.d, turn);
  if (!test.blocked(a)) {
    // The side is open, so look for a corner to go round: first whether the tile beside the NPC
    // has a wall on its own turn side, then the same one tile further round. Facing up with turn
    // 1, that is the tile to the right tested downwards, then the tile below that one tested
    // leftwards. If neither finds a wall the NPC is in the open and walks straight on; turning
    // regardless would make it circle.
    XYPair p = instance_tile(npc);
    step_in_direction(p, a, 1, 1);
    if (test.blocked_from(p, rotate_direction(a, turn))) return npc_step(test.index, a);
    const std::int32_t c = rotate_direction(a, turn);
    step_in_direction(p, c, 1, 1);
    if (test.blocked_from(p, rotate_direction(c, turn))) return npc_step(test.index, a);
  }
  // One turn away from the wall per call. If the new direction is blocked as well, the step is
  // refused later, but npc.d stays turned and the next call goes on from there.
  if (test.blocked(npc.d)) npc.d = rotate_direction(npc.d, -turn);
  npc_step(test.index, npc.d);
}

// A retrying follower stopped by an NPC or the leader tries the same step
// again before it turns by the walls.
void follow_wall_retrying(std::int32_t index, const NPCDefinition& def, std::int32_t turn) {
  NpcRuntime& rt = runtime(index);
  // npc_bumped sets this flag. It stays set while an NPC or the leader is still in the way, so the
  // follower waits with its direction unchanged. Once they are gone the old step is repeated and
  // wall following resumes with the next choice.
  if (rt.bumped) {
    std::int32_t reason = 0;
    npc_instance_dir_blocked(index, instance(index).d, reason, nullptr);
    if (reason == kNpcBlockedNpc || reason == kNpcBlockedLeader) return;
    npc_step(index, instance(index).d);
    rt.bumped = false;
    return;
  }
  follow_wall(WallTests{index, def, true}, turn);
}

}  // namespace

void npc_choose_move(std::int32_t index, const NPCDefinition& def) {
  NPCInstance& npc = instance(index);
  // A path that was set on the instance outranks its movement type.
  if (runtime(index).pathing != kNpcPathNone) return npc_pathfind_step(index, def);
  const std::int32_t type = GetNPCD(def, npcdMoveType);
  // Comes before the speed test so that an NPC with speed 0 still animates in place.
  if (type == kMoveWalkInPlace) return advance_walk_counter(npc.fr);
  if (npc_speed(def) == 0) return;
  switch (type) {
    case 1: wander(index); break;
    case 2: case 3: case 4: case 5: npc_step(index, npc.d); break;
    case 6: npc_step(index, simple_follow_direction(npc)); break;
    // Flees by turning the follower's choice half round, so its random picks stay random.
    case 7: npc_step(index, rotate_direction(simple_follow_direction(npc), 2)); break;
    case 9: chase_leader(index, def); break;
    case 10: avoid_leader(index, def); break;
    case 11: follow_wall(WallTests{index, def, false}, 1); break;
    case 12: follow_wall(WallTests{index, def, false}, -1); break;
    case 13: follow_wall_retrying(index, def, 1); break;
    case 14: follow_wall_retrying(index, def, -1); break;
    case kMovePathToLeader: npc_pathfind_step(index, def); break;
    // 0 stands; so does a type no game defines (16 and up, below 0).
    default: break;
  }
}

void npc_pathfind_step(std::int32_t index, const NPCDefinition& def) {
  NPCInstance& npc = instance(index);
  NpcRuntime& rt = runtime(index);
  // stillticks is counted up in update_npcs for each tick without a change of position. This test
  // stands before the cooldown, so the limit also holds while waiting.
  if (rt.stop_after_stillticks > 0 && rt.stillticks >= rt.stop_after_stillticks) {
    if (npc_speed(def) == 0)
      debug_at_errlvl(ErrorLevel::LogOnly,
                      "warning: gave up NPC pathfinding because NPC has zero speed and stop_after_stillticks specified");
    return cancel_npc_pathing(index);
  }
  // After a failed search, this many calls pass without a new one, which spares repeated searches
  // for an unreachable target.
  if (rt.cooldown > 0) {
    --rt.cooldown;
    return;
  }
  const XYPair start = instance_tile(npc);
  XYPair target{0, 0};
  bool leader_blocks = true;
  switch (rt.pathing) {
    // Reached when the movement type itself is to path to the leader. The leader is the goal, so
    // he must not count as an obstacle.
    case kNpcPathNone:
      target = hero_tile(0);
      leader_blocks = false;
      break;
    case kNpcPathToNpc: {
      const std::int32_t other = rt.target_npc;
      // The target's slot may have been emptied or disabled since the path was set, so it is
      // checked on every call.
      if (other < 0 || other >= std::int32_t(npc_instances().size()) || npc_instances()[std::size_t(other)].id < 1)
        return cancel_npc_pathing(index);
      target = instance_tile(npc_instances()[std::size_t(other)]);
      std::int32_t square = 0;
      // A distance of 0 or 1 counts as reached. Without stop_when_reached the NPC goes on
      // following.
      if (rt.stop_when_reached && wrapped_distance(start, target, square) < 2) return cancel_npc_pathing(index);
      break;
    }
    case kNpcPathToTile:
      target = {rt.target_x, rt.target_y};
      if (start.x == target.x && start.y == target.y) return cancel_npc_pathing(index);
      break;
    default: leader_blocks = false; break;
  }
  std::int32_t mode = GetNPCD(def, npcdMoveSetting);
  // A definition setting of 0 defers to the map's default mode.
  if (mode == 0) mode = gmap_word(kPathModeWord);
  AStarSearch search;
  astar_init(search, start, target, kNpcSearchLimit);
  astar_search(search, index, leader_blocks, false, mode != kPathIgnoreNpcs);
  // The path is searched afresh for each step and only its first leg is walked, so a moving target
  // is followed. Fewer than two tiles means there is no step to take; the cooldown then starts
  // only if no stillticks limit is set, otherwise each call searches again until that limit ends
  // the path.
  if (search.path.size() >= 2) npc_step(index, direction_toward(search.path[0], search.path[1], npc.d));
  else if (rt.stop_after_stillticks == 0) rt.cooldown = kNpcPathCooldown;
  // The returns above all come before astar_init; a return added after it must free the search
  // too.
  astar_free(search);
}
