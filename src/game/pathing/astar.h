// A* pathfinding over the map's tiles with the walkers' own movement
// tests, so a path never asks for a step walking would refuse. An
// unreachable destination gives the path to the reachable tile nearest it
// by squared distance.
//
// The module keeps one node grid (a node per map tile) and one occupancy
// grid, and stamps them with a new generation for every search instead of
// clearing them, so a search costs the tiles it touches. A search's nodes
// are readable until the next search starts.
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
constexpr std::int32_t kAStarOpen = 1, kAStarClosed = 2;

// The vector element type "AStarNode" (the open list): a clone that
// allocates, a delete, and the open list's order (cost_before +
// cost_after, then dist_sq).
struct TypeTable;
extern const TypeTable type_table_AStarNode;

// The NPC occupancy of the map for one search: a tile is taken (-1) when
// its mark is the grid's generation. Read it through npc_grid_cell.
struct NpcGrid {
  XYPair size{};
  std::vector<std::uint32_t> marks;  // index x + y * size.x
  std::uint32_t generation = 0;
};

struct AStarSearch {
  XYPair start{};
  XYPair destination{};
  std::int32_t limit = 0;  // above 0: no node is added once open + closed reach it
  std::vector<XYPair> path;  // from the start to the end tile
  bool short_path = false;   // the path ends elsewhere than at the destination
  std::uint32_t generation = 0;  // the node grid's stamp of this search; 0 none
};

void astar_init(AStarSearch& search, XYPair start, XYPair destination, std::int32_t limit);
void astar_free(AStarSearch& search);
// npc: the searching instance, -1 none. obstacles true: the NPC's (or with
// hero_rules the leader's) movement tests with the occupancy grid; false:
// the map's walls alone. A start off the map gives an empty path.
void astar_search(AStarSearch& search, std::int32_t npc, bool leader_blocks, bool hero_rules, bool obstacles);
std::int32_t cost_before_node(const AStarSearch& search, const AStarNode& node);
XYPair astar_node_parent(const AStarNode& node);
void build_path(AStarSearch& search, XYPair end);
// The search's node of a tile; null off its grid or once another search
// has started.
AStarNode* astar_node(const AStarSearch& search, XYPair tile);

// Builds the occupancy grid of the current map: every enabled, obstructing
// instance but the searching npc (-1 none), and for a hero's search none
// that is used by stepping on it. An instance takes the tile it is heading
// for; a coordinate off the map's range counts as 0.
const NpcGrid* build_npc_grid(std::int32_t npc, bool hero_search);
// -1 where an NPC stands, else 0 (also off the grid and without one).
std::int32_t npc_grid_cell(const NpcGrid* grid, std::int32_t x, std::int32_t y);

// Fills WorldSeams::npc_grid_cell.
void install_astar_hooks();
void reset_astar_state();
