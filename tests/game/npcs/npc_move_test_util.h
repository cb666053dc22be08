// The NPC movement tests' fixture: the party movement fixture's 20 by 15
// map with a leader, a pool of definitions to shape, instances placed on
// tiles, and the walk frame period 3 (a walk cycle of 6 ticks).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/npcs/npc_blocking.h"
#include "game/npcs/npc_movement.h"
#include "game/npcs/npc_table.h"
#include "game/party/move_test_util.h"
#include "game/pathing/astar.h"
#include "gamedata/session.h"

namespace npcmovetest {

struct NpcMove : ::testing::Test {
  movetest::MapScope map;
  NpcMove() {
    npc_pools()[0] = NPCDefinitionPool(8);
    npc_runtime() = {};
    for (NPCInstance& n : npc_instances()) n = NPCInstance{};
    gen()[229] = 3;
    map.place_leader(2, 12, 2);
    // The occupancy grid's cells, which an NPC's search reads.
    install_astar_hooks();
  }
  NPCDefinition& def(std::int32_t d, std::int32_t type, std::int32_t speed = 4) {
    NPCDefinition& out = npc_pools()[0][std::size_t(d)];
    SetNPCD(out, npcdMoveType, type);
    SetNPCD(out, npcdSpeed, speed);
    return out;
  }
  NPCInstance& npc(std::int32_t i, std::int32_t d, XYPair tile, std::int32_t facing = 2) {
    NPCInstance& n = npc_instances()[std::size_t(i)];
    n = NPCInstance{};
    n.id = d + 1;
    n.x = tile.x * 20;
    n.y = tile.y * 20;
    n.d = facing;
    return n;
  }
  static XYPair tile_of(const NPCInstance& n) { return {n.x / 20, n.y / 20}; }
  // A wall on both sides of the edge between tile (x, y) and its neighbour
  // in dir.
  void wall(std::int32_t x, std::int32_t y, std::int32_t dir) {
    static const std::int32_t dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
    add_pass(x, y, 1 << dir);
    add_pass(x + dx[dir], y + dy[dir], 1 << ((dir + 2) % 4));
  }
  void add_pass(std::int32_t x, std::int32_t y, std::int32_t bits) {
    if (x < 0 || y < 0 || x >= map_size().x || y >= map_size().y) return;
    std::uint8_t& cell = pass_map().data[std::size_t(x + y * map_size().x)];
    cell = std::uint8_t(cell | bits);
  }
  void ticks(std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) update_npcs();
  }
  // Walks instance i through n ticks and gives the tiles it stood on each
  // time it reached one.
  std::vector<XYPair> walk_tiles(std::int32_t i, std::int32_t n) {
    std::vector<XYPair> out;
    for (std::int32_t t = 0; t < n; ++t) {
      update_npcs();
      const NPCInstance& m = npc_instances()[std::size_t(i)];
      if (m.xgo == 0 && m.ygo == 0 && m.x % 20 == 0 && m.y % 20 == 0) {
        const XYPair here = tile_of(m);
        if (out.empty() || out.back().x != here.x || out.back().y != here.y) out.push_back(here);
      }
    }
    return out;
  }

  // The obstruction tests and the pathfinder are other modules of the NPC
  // room; the tests that need them run once those are in.
  bool obstruction_built() {
    NPCInstance kept = npc_instances()[299];
    npc(299, 7, {0, 0}, 0);
    std::int32_t reason = 0;
    const bool blocked = npc_dir_blocked(299, npc_pools()[0][7], 0, reason, nullptr);
    npc_instances()[299] = kept;
    return blocked && reason == kNpcBlockedWall;
  }
  bool pathfinder_built() {
    AStarSearch s;
    astar_init(s, {0, 0}, {2, 0}, 0);
    astar_search(s, -1, false, false, false);
    const bool built = s.path.size() == 3;
    astar_free(s);
    return built;
  }
};

// The tests below lean on the real step tests and pathfinder: a build
// where either answers nothing fails here first, not in their middle.
#define NEEDS_OBSTRUCTION() ASSERT_TRUE(obstruction_built())
#define NEEDS_PATHFINDER() ASSERT_TRUE(pathfinder_built())

}  // namespace npcmovetest
