/*
 * Decides whether an NPC may take a step by working out the destination and testing it in a fixed
 * order: walls, restriction zone, avoidance zone, other NPCs, then the leader. The first hit
 * becomes the reason. The public queries differ in where the definition comes from, whether the
 * instance is tried on another tile, and whether movers count, but all of them end in move_reason.
 * Amounts are remaining movement, so a destination is the position minus the amount. The collision
 * and zone helpers are also handed to the world seams by the install function.
 */
#include "game/npcs/npc_blocking.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/party/map_geometry.h"
#include "game/party/trail.h"
#include "game/party/walls.h"
#include "game/suspend_bits.h"
#include "game/world_seams.h"
#include "gamedata/zonemaps.h"

namespace {

constexpr std::int32_t kTile = 20;
// Map words of the map's default restriction and avoidance zones, and the
// height the walkabouts are drawn above their map position.
constexpr std::int32_t kDefaultRestrictionWord = 32;
constexpr std::int32_t kDefaultAvoidanceWord = 33;
constexpr std::int32_t kWalkaboutOffsetWord = 11;

// The instance and runtime tables are separate vectors, so an index has to fit both.
bool in_table(std::int32_t index) {
  return index >= 0 && std::size_t(index) < npc_instances().size() && std::size_t(index) < npc_runtime().size();
}

// The move of a one-tile step in dir, in the remaining-movement convention.
void step_amounts(std::int32_t dir, std::int32_t& xgo, std::int32_t& ygo) {
  // Positive amounts lead to smaller coordinates: direction 0 sets ygo to 20, and y - 20 is one
  // tile up. The mask folds any integer into 0 to 3.
  xgo = ygo = 0;
  switch (dir & 3) {
    case 0: ygo = kTile; break;
    case 1: xgo = -kTile; break;
    case 2: ygo = -kTile; break;
    default: xgo = kTile; break;
  }
}

std::int32_t zone_or_map_default(const NPCDefinition& def, std::int32_t field, std::int32_t word) {
  // 0 in the definition defers to the map. A negative value is returned as it is and then fails
  // the callers' >= 1 tests, which switches that zone check off for this NPC.
  const std::int32_t z = GetNPCD(def, field);
  return z != 0 ? z : gmap_word(word);
}

// Walls and the two zones: reasons 1-3.
std::int32_t wall_reason(const NPCInstance& npc, const NPCDefinition& def, std::int32_t xgo, std::int32_t ygo) {
  // Adding 10 before dividing picks the nearest tile: x = 29 gives 1, x = 30 gives 2. The 64-bit
  // sum cannot overflow near the int32 limit.
  const std::int32_t tx = std::int32_t((std::int64_t{npc.x} + 10) / kTile);
  const std::int32_t ty = std::int32_t((std::int64_t{npc.y} + 10) / kTile);
  // The wall test gets copies, so the zone tests below work from the caller's amounts whatever it
  // does to them.
  std::int32_t wx = xgo, wy = ygo;
  if (wall_test_step(tx, ty, wx, wy, false, GetNPCD(def, npcdIgnorePassmap) != 0)) return kNpcBlockedWall;
  const XYPair from{std::int32_t(std::int64_t{tx} * kTile), std::int32_t(std::int64_t{ty} * kTile)};
  const std::int32_t restriction = zone_or_map_default(def, npcdDefaultZone, kDefaultRestrictionWord);
  // The two zones work in opposite ways: the destination must lie inside the restriction zone and
  // outside the avoidance zone.
  if (restriction >= 1 && !destination_in_zone(restriction, from, xgo, ygo)) return kNpcBlockedRestriction;
  const std::int32_t avoidance = zone_or_map_default(def, npcdDefaultWallZone, kDefaultAvoidanceWord);
  if (avoidance >= 1 && destination_in_zone(avoidance, from, xgo, ygo)) return kNpcBlockedAvoidance;
  return 0;
}

// Other NPCs and the leader: reasons 4 and 5.
std::int32_t obstruction_reason(std::int32_t index, const NPCDefinition& def, std::int32_t xgo, std::int32_t ygo,
                                const NpcGrid* grid) {
  const NPCInstances& npcs = npc_instances();
  const NPCInstance& self = npcs[std::size_t(index)];
  // With a grid, one cell lookup replaces the scan over the instances. The destination is rounded
  // to a tile and wrapped in tile units first: x = 40 with xgo = 20 looks at column 1.
  if (grid) {
    std::int32_t dx = std::int32_t(std::lround((double(self.x) - xgo) / kTile));
    std::int32_t dy = std::int32_t(std::lround((double(self.y) - ygo) / kTile));
    wrap_map_position(dx, dy, 1);
    if (world_seams().npc_grid_cell(grid, dx, dy) != 0) return kNpcBlockedNpc;
  } else {
    for (std::size_t j = 0; j < npcs.size(); ++j) {
      const NPCInstance& other = npcs[j];
      // The instance itself, empty or disabled slots and instances flagged as no obstruction do
      // not block.
      if (std::int32_t(j) == index || other.id <= 0 || other.not_obstruction) continue;
      if (movers_collide(other.x, other.y, other.xgo, other.ygo, self.x, self.y, xgo, ygo)) return kNpcBlockedNpc;
    }
  }
  // A step-on NPC may enter the leader's tile; every other activation is stopped by the leader.
  if (GetNPCD(def, npcdActivation) != kActivationStepOn) {
    const TrailPoint& leader = hero_trail_pos(0);
    const HeroMotion& motion = hero_motion()[0];
    if (movers_collide(leader.x, leader.y, motion.xgo, motion.ygo, self.x, self.y, xgo, ygo)) return kNpcBlockedLeader;
  }
  return 0;
}

// The reason of a move; the wall-only tests leave NPCs and the leader out.
std::int32_t move_reason(std::int32_t index, const NPCDefinition& def, std::int32_t xgo, std::int32_t ygo,
                         const NpcGrid* grid, bool obstruction) {
  if (!in_table(index)) return 0;
  const NPCInstance& npc = npc_instances()[std::size_t(index)];
  // Each group of tests has a world-wide suspend bit and a per-instance flag, and either one turns
  // it off. Movers are tested only if walls and zones found nothing, so the lower reason is the
  // one reported. An index outside the tables is free.
  std::int32_t reason = 0;
  if (!world_suspended(kSuspendNpcWalls) && !npc.ignore_walls) reason = wall_reason(npc, def, xgo, ygo);
  if (reason == 0 && obstruction && !world_suspended(kSuspendObstruction) && !npc.not_obstruction)
    reason = obstruction_reason(index, def, xgo, ygo, grid);
  return reason;
}

// A one-tile step in dir of an instance, its definition looked up.
std::int32_t step_reason(std::int32_t index, std::int32_t dir, const NpcGrid* grid, bool obstruction) {
  const NPCDefinition* def = npc_definition_of(index);
  if (!def) return 0;
  std::int32_t xgo, ygo;
  step_amounts(dir, xgo, ygo);
  return move_reason(index, *def, xgo, ygo, grid, obstruction);
}

// The same from tile, as if the instance stood still there.
std::int32_t step_reason_from(std::int32_t index, XYPair tile, std::int32_t dir, const NpcGrid* grid,
                              bool obstruction) {
  if (!in_table(index)) return 0;
  NPCInstance& npc = npc_instances()[std::size_t(index)];
  // The tests read the position from the table, so the instance itself is moved for the duration
  // and restored from this copy. Keep any new return out of the stretch between here and the
  // restore, or the NPC would stay on the trial tile.
  const NPCInstance kept = npc;
  // Clamped in 64 bits, since a far-off tile times 20 may not fit in 32.
  npc.x = std::int32_t(std::clamp<std::int64_t>(std::int64_t{tile.x} * kTile, INT32_MIN, INT32_MAX));
  npc.y = std::int32_t(std::clamp<std::int64_t>(std::int64_t{tile.y} * kTile, INT32_MIN, INT32_MAX));
  npc.xgo = npc.ygo = 0;
  const std::int32_t reason = step_reason(index, dir, grid, obstruction);
  npc = kept;
  return reason;
}

std::int64_t destination_tile(std::int32_t position, std::int32_t go) {
  // Only the next tile counts, so longer movement is cut to 20. A mover at x = 50 with xgo = 10 is
  // bound for 40, tile 2.
  return (std::int64_t{position} - std::clamp(go, -kTile, kTile)) / kTile;
}

// The remainder of a by m keeping a's sign; a modulus of 0 or less leaves a.
std::int64_t signed_mod(std::int64_t a, std::int64_t m) { return m > 0 ? a % m : a; }

bool seam_move_blocked(std::int32_t index, std::int32_t xgo, std::int32_t ygo, std::int32_t& reason) {
  reason = 0;
  const NPCDefinition* def = npc_definition_of(index);
  // The definition is checked before the table is indexed. A slot without an active NPC counts as
  // free, with reason 0.
  if (!def || npc_instances()[std::size_t(index)].id <= 0) return false;
  return npc_move_blocked(index, *def, xgo, ygo, reason, nullptr);
}

}  // namespace

bool npc_move_blocked(std::int32_t index, const NPCDefinition& def, std::int32_t xgo, std::int32_t ygo,
                      std::int32_t& reason, const NpcGrid* grid) {
  // reason is written on every call and is 0 for a free step, so callers need not clear it.
  reason = move_reason(index, def, xgo, ygo, grid, true);
  return reason != 0;
}

bool npc_dir_blocked(std::int32_t index, const NPCDefinition& def, std::int32_t dir, std::int32_t& reason,
                     const NpcGrid* grid) {
  std::int32_t xgo, ygo;
  step_amounts(dir, xgo, ygo);
  return npc_move_blocked(index, def, xgo, ygo, reason, grid);
}

bool npc_instance_dir_blocked(std::int32_t index, std::int32_t dir, std::int32_t& reason, const NpcGrid* grid) {
  reason = step_reason(index, dir, grid, true);
  return reason != 0;
}

bool npc_dir_blocked_from(std::int32_t index, XYPair tile, std::int32_t dir, std::int32_t& reason,
                          const NpcGrid* grid) {
  reason = step_reason_from(index, tile, dir, grid, true);
  return reason != 0;
}

bool npc_wall_blocked(std::int32_t index, std::int32_t dir) { return step_reason(index, dir, nullptr, false) != 0; }

bool npc_wall_blocked_from(std::int32_t index, XYPair tile, std::int32_t dir) {
  return step_reason_from(index, tile, dir, nullptr, false) != 0;
}

bool movers_collide(std::int32_t ax, std::int32_t ay, std::int32_t axgo, std::int32_t aygo, std::int32_t bx,
                    std::int32_t by, std::int32_t bxgo, std::int32_t bygo) {
  const std::int64_t dx = destination_tile(ax, axgo) - destination_tile(bx, bxgo);
  const std::int64_t dy = destination_tile(ay, aygo) - destination_tile(by, bygo);
  if (!map_wraps()) return dx == 0 && dy == 0;
  const XYPair size = map_size();
  // On a wrapping map, tiles a whole map apart are the same tile: with 30 columns, -1 and 29
  // differ by 30, which leaves remainder 0.
  return signed_mod(dx, size.x) == 0 && signed_mod(dy, size.y) == 0;
}

bool within_a_tile(XYPair a, XYPair b, std::int32_t radius) {
  std::int64_t dx = std::int64_t{a.x} - b.x, dy = std::int64_t{a.y} - b.y;
  std::int64_t limit = kTile;
  if (map_wraps()) {
    const XYPair size = map_size();
    // Shortening the modulus by radius catches pairs on opposite edges. With 30 columns and radius
    // 20 it is 580, so pixels 0 and 590 leave 10 and count as near, while 0 and 570 leave 570 and
    // do not.
    dx = signed_mod(dx, std::int64_t{size.x} * kTile - radius);
    dy = signed_mod(dy, std::int64_t{size.y} * kTile - radius);
    limit = radius;
  }
  return std::llabs(dx) <= limit && std::llabs(dy) <= limit;
}

bool destination_in_zone(std::int32_t zone, XYPair position, std::int32_t xgo, std::int32_t ygo) {
  std::int32_t x = std::int32_t(std::clamp<std::int64_t>(std::int64_t{position.x} - xgo, INT32_MIN, INT32_MAX));
  std::int32_t y = std::int32_t(std::clamp<std::int64_t>(std::int64_t{position.y} - ygo, INT32_MIN, INT32_MAX));
  // Wrapping comes before the division, so a step over the edge is looked up on the far side of a
  // wrapping map.
  wrap_map_position(x, y, kTile);
  return CheckZoneAtTile(zone_map(), zone, x / kTile, y / kTile);
}

std::int32_t npc_at_pixel(XYPair p, std::int32_t n, bool include_disabled) {
  const NPCInstances& npcs = npc_instances();
  const std::int64_t offset = gmap_word(kWalkaboutOffsetWord);
  std::int32_t seen = 0;
  for (std::size_t i = 0; i < npcs.size(); ++i) {
    const NPCInstance& npc = npcs[i];
    // An id of 0 is an empty slot and is skipped either way; a negative id is a disabled NPC.
    if (include_disabled ? npc.id == 0 : npc.id <= 0) continue;
    // The box is shifted by the map's drawing offset, so the hit follows what is seen. Edges are
    // half-open: left = 40 covers pixels 40 to 59.
    const std::int64_t left = npc.x, top = std::int64_t{npc.y} + offset;
    if (p.x < left || p.x >= left + kTile || p.y < top || p.y >= top + kTile) continue;
    // Matches are counted in table order, so raising n from 0 until -1 comes back visits every NPC
    // under the pixel. A negative n matches nothing.
    if (seen++ == n) return std::int32_t(i);
  }
  return -1;
}

void update_npc_zones(std::int32_t index) {
  if (!in_table(index)) return;
  const NPCInstance& npc = npc_instances()[std::size_t(index)];
  std::vector<std::int32_t>& zones = npc_runtime()[std::size_t(index)].zones;
  // The tile is truncated here, not rounded as in the wall test: x = 39 still belongs to column 1.
  // The list is then sorted into ascending zone order.
  ListZonesAtTile(zone_map(), zones, npc.x / kTile, npc.y / kTile);
  std::sort(zones.begin(), zones.end());
}

void install_npc_blocking_hooks() {
  // Starts from the installed seams so that the ones not set here keep their values.
  WorldSeams s = world_seams();
  s.movers_collide = movers_collide;
  s.within_a_tile = within_a_tile;
  s.npc_move_blocked = seam_move_blocked;
  s.update_npc_zones = update_npc_zones;
  set_world_seams(s);
}
