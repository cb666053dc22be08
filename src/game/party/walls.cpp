/*
 * Decides whether a step may be taken, from the pass map's edges, zones, vehicle rules and NPCs.
 * check_wall_edges judges one step between two tiles, and wall_test_step applies it to a movement
 * about to start. hero_move_blocked adds the NPC test and the suspend bits; hero_dir_blocked and
 * hero_step_blocked_from put a direction or another tile in front of it. Movement amounts run
 * against the coordinates: the destination is the position minus xgo or ygo, so a positive ygo
 * goes north.
 */
#include "game/party/walls.h"

#include <cmath>

#include "core/numeric.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/party/map_geometry.h"
#include "game/party/trail.h"
#include "game/suspend_bits.h"
#include "game/vehicle_bits.h"
#include "game/world_seams.h"
#include "gamedata/npcs.h"
#include "gamedata/session.h"
#include "graphics/tiles/tilemap.h"

namespace {

// Suspend bits of general word 44.

bool on_map(std::int32_t tx, std::int32_t ty) {
  const XYPair size = map_size();
  return tx >= 0 && ty >= 0 && tx < size.x && ty < size.y;
}

bool vehicle_blocks(std::int32_t dest_pass) {
  const WorldSeams& s = world_seams();
  return s.tile_matches_type(vehicle_state().definition[kVehicleBlockedByWord], dest_pass);
}

// Directions 0 to 3 pick the bits 1, 2, 4 and 8. The mask lets a caller pass dir + 2 for the
// opposite edge: 3 + 2 = 5 becomes 1, east.
bool wall_bit(std::int32_t pass, std::int32_t dir) { return (pass >> (dir & 3)) & 1; }

bool npc_obstructs_rank(std::int32_t rank, std::int32_t xgo, std::int32_t ygo) {
  const TrailPoint& pos = hero_trail_pos(rank);
  const WorldSeams& s = world_seams();
  for (const NPCInstance& npc : npc_instances()) {
    if (npc.not_obstruction) continue;
    const NPCDefinition* def = npc_instance_definition(npc);
    if (!def || GetNPCD(*def, npcdActivation) == kActivationStepOn) continue;
    if (s.movers_collide(npc.x, npc.y, npc.xgo, npc.ygo, pos.x, pos.y, xgo, ygo)) return true;
  }
  return false;
}

}  // namespace

std::int32_t pass_word(std::int32_t tx, std::int32_t ty, std::int32_t offmap) {
  if (!on_map(tx, ty)) return offmap;
  return readblock(&pass_map(), tx, ty, offmap);
}

const NPCDefinition* npc_instance_definition(const NPCInstance& npc) {
  if (npc.id <= 0 || !npc_pools().holds(npc.pool)) return nullptr;
  const NPCDefinitionPool& pool = npc_pools()[npc.pool];
  // Ids start at 1 and pool indexes at 0, so id 1 shows pool[0].
  if (npc.id - 1 >= std::int32_t(pool.size())) return nullptr;
  return &pool[npc.id - 1];
}

bool check_wall_edges(std::int32_t tx, std::int32_t ty, std::int32_t dir, bool vehicle, bool offmap_walls,
                      bool edge_only) {
  const std::int32_t offmap = offmap_walls ? 15 : 0;
  // Wrapped first, so that the zone and pass map lookups below use the wrapped tile.
  if (map_wraps()) wrap_map_position(tx, ty, 1);
  if (edge_only && !on_map(tx, ty)) return true;
  if (!edge_only && !CheckZoneAtTile(zone_map(), kZoneIgnoreOwnWalls, tx, ty) &&
      wall_bit(pass_word(tx, ty, offmap), dir))
    return true;
  step_in_direction(tx, ty, dir, 1, 1);
  const std::int32_t dest = pass_word(tx, ty, offmap);
  // Stands before the edge_only return, so a vehicle's blocked tile type counts in that mode too.
  if (vehicle && vehicle_blocks(dest)) return true;
  if (edge_only) return !on_map(tx, ty);
  // The edge being entered is the opposite one: a step west (3) tests the destination's east edge,
  // value 2.
  return wall_bit(dest, dir + 2);
}

bool wall_test_step(std::int32_t tx, std::int32_t ty, std::int32_t& xgo, std::int32_t& ygo, bool vehicle,
                    bool edge_only) {
  bool cleared = false;
  // An amount left over in mid-step, such as 12, is no multiple of 20 and passes untested. Both
  // axes are tested from the same tile, so the tile diagonally across is not looked at.
  if (ygo != 0 && ygo % kTileSize == 0 && check_wall_edges(tx, ty, ygo > 0 ? 0 : 2, vehicle, true, edge_only)) {
    ygo = 0;
    cleared = true;
  }
  if (xgo != 0 && xgo % kTileSize == 0 && check_wall_edges(tx, ty, xgo > 0 ? 3 : 1, vehicle, true, edge_only)) {
    xgo = 0;
    cleared = true;
  }
  return cleared;
}

bool hero_ignores_walls(std::int32_t rank) {
  if (world_seams().walk_through_walls()) return true;
  const VehicleState& v = vehicle_state();
  if (!v.active) return false;
  if (vehicle_bit(kVehiclePassWallsBit)) return true;
  const XYPair tile = hero_tile(rank);
  return world_seams().tile_matches_type(v.definition[kVehicleOverrideWallsWord], pass_word(tile.x, tile.y, 0));
}

bool hero_move_blocked(std::int32_t rank, std::int32_t xgo, std::int32_t ygo, std::int32_t& reason,
                       const NpcGrid* grid) {
  reason = 0;
  if (!world_suspended(kSuspendHeroWalls)) {
    const XYPair tile = hero_tile(rank);
    // Copies, because wall_test_step clears a blocked axis, and the NPC test below needs the full
    // move when walls are ignored.
    std::int32_t tx = xgo, ty = ygo;
    if (wall_test_step(tile.x, tile.y, tx, ty, false, false) && !hero_ignores_walls(rank)) {
      reason = kBlockedByWall;
      return true;
    }
  }
  if (!world_suspended(kSuspendObstruction)) {
    bool blocked;
    if (grid) {
      const TrailPoint& pos = hero_trail_pos(rank);
      // The tile the move ends on: x 100 with xgo -20 gives 120 / 20 = 6.
      std::int32_t dx = std::int32_t(std::lround((double(pos.x) - xgo) / kTileSize));
      std::int32_t dy = std::int32_t(std::lround((double(pos.y) - ygo) / kTileSize));
      wrap_map_position(dx, dy, 1);
      blocked = world_seams().npc_grid_cell(grid, dx, dy) != 0;
    } else {
      blocked = npc_obstructs_rank(rank, xgo, ygo);
    }
    if (blocked) {
      reason = kBlockedByNpc;
      return true;
    }
  }
  return false;
}

bool hero_dir_blocked(std::int32_t rank, std::int32_t dir, std::int32_t& reason, const NpcGrid* grid) {
  std::int32_t xgo = 0, ygo = 0;
  switch (dir & 3) {
    case 0: ygo = kTileSize; break;
    case 1: xgo = -kTileSize; break;
    case 2: ygo = -kTileSize; break;
    default: xgo = kTileSize; break;
  }
  return hero_move_blocked(rank, xgo, ygo, reason, grid);
}

bool hero_step_blocked_from(std::int32_t rank, XYPair tile, std::int32_t dir, std::int32_t& reason,
                            const NpcGrid* grid) {
  TrailPoint& pos = hero_trail_pos(rank);
  HeroMotion& motion = hero_motion()[rank];
  // hero_dir_blocked reads the position through the trail, so the rank's real entry is moved for
  // the test. A return added before the restoring lines would leave the rank on the tested tile.
  const TrailPoint kept_pos = pos;
  const std::int32_t kept_xgo = motion.xgo, kept_ygo = motion.ygo;
  pos.x = saturate_int32(std::int64_t(tile.x) * kTileSize);
  pos.y = saturate_int32(std::int64_t(tile.y) * kTileSize);
  motion.xgo = motion.ygo = 0;
  const bool blocked = hero_dir_blocked(rank, dir, reason, grid);
  pos = kept_pos;
  motion.xgo = kept_xgo;
  motion.ygo = kept_ygo;
  return blocked;
}
