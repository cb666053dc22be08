// A* pathfinding over the map's tiles with the walkers' own movement
// tests, so a path never asks for a step walking would refuse. An
// unreachable destination gives the path to the reachable tile nearest it
// by squared distance.
#pragma once

#include <cstdint>
#include <vector>

#include "core/xypair.h"

struct AStarNode {
  std::int32_t status = 0;  // 0 not reached, 1 open, 2 closed
  std::int32_t x = 0, y = 0;
  XYPair parent{};
  std::int32_t has_parent = 0;  // -1 when parent is set
  std::int32_t cost_before = 0;
  std::int32_t cost_after = 0;
  std::int32_t dist_sq = 0;
};

// The NPC occupancy of the map for one search: a cell per tile, -1 where an
// NPC stands (or is bound).
struct NpcGrid {
  XYPair size{};
  std::vector<std::int32_t> cells;  // index x + y * size.x
};

struct AStarSearch {
  XYPair start{};
  XYPair destination{};
  std::int32_t limit = 0;  // above 0: no node is added once open + closed reach it
  std::vector<XYPair> path;  // from the start to the end tile
  bool short_path = false;   // the path ends elsewhere than at the destination
};

void astar_init(AStarSearch& search, XYPair start, XYPair destination, std::int32_t limit);
void astar_free(AStarSearch& search);
// npc: the searching instance, -1 none. obstacles true: the NPC's (or with
// hero_rules the leader's) movement tests with the occupancy grid; false:
// the map's walls alone.
void astar_search(AStarSearch& search, std::int32_t npc, bool leader_blocks, bool hero_rules, bool obstacles);
std::int32_t cost_before_node(const AStarSearch& search, const AStarNode& node);
XYPair astar_node_parent(const AStarNode& node);
void build_path(AStarSearch& search, XYPair end);

// Registers the "AStarNode" element type and fills WorldSeams::npc_grid_cell.
void install_astar_hooks();
void reset_astar_state();
