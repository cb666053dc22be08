/*
 * Finds a path between two tiles with A*, moving in four directions at a cost of 1 a step.
 * astar_search starts a new generation, picks the movement test and calls run_search, which opens
 * the free neighbours of the current node, closes it and takes the cheapest open one, until the
 * destination is current or nothing is open. build_path then follows the parents back. The node
 * grid and the occupancy grid are shared by all searches, so a result's nodes must be read before
 * the next search.
 */
#include "game/pathing/astar.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/array.h"
#include "core/messages.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_blocking.h"
#include "game/party/map_geometry.h"
#include "game/party/walls.h"
#include "game/world_seams.h"
#include "gamedata/npcs.h"

namespace {

constexpr std::int32_t kNoCost = INT32_MAX;

// The node grid every search stamps. A node whose stamp is not the current
// generation has not been reached by this search and reads as all 0. The
// stamp lies beside its node, so a test of a tile and the node it then
// gets are one cache line.
struct StampedNode {
  AStarNode node;
  std::uint32_t stamp = 0;
};
struct NodeGrid {
  XYPair size{};
  std::vector<StampedNode> cells;
  std::uint32_t generation = 0;
};

NodeGrid g_nodes;
NpcGrid g_occupancy;

bool inside(XYPair size, XYPair t) { return t.x >= 0 && t.y >= 0 && t.x < size.x && t.y < size.y; }

std::size_t cell_index(XYPair size, std::int32_t x, std::int32_t y) {
  return std::size_t(x) + std::size_t(y) * std::size_t(size.x);
}

// A new generation for a grid of cells sized to the map; a generation
// number that comes round again would find old stamps, so they are cleared
// then.
template <class Cells, class Stamp>
std::uint32_t next_generation(Cells& cells, XYPair& size, std::uint32_t& generation, Stamp stamp) {
  // Both grids use this: stamp(c) names the number inside a node cell, or the mark itself. New
  // cells hold 0 and the result is never 0, so a fresh cell does not look current and 0 can mean
  // no search.
  const XYPair map = map_size();
  if (map.x != size.x || map.y != size.y) {
    size = map;
    cells.assign(std::size_t(std::max(map.x, 0)) * std::size_t(std::max(map.y, 0)), {});
    generation = 0;
  }
  if (++generation == 0) {
    for (auto& c : cells) stamp(c) = 0;
    generation = 1;
  }
  return generation;
}

// The current search's node at an on-grid tile.
AStarNode& node_at(XYPair t) {
  StampedNode& c = g_nodes.cells[cell_index(g_nodes.size, t.x, t.y)];
  // The first touch in a search wipes what an earlier one left. The tile must be on the grid, as
  // the index is not tested here.
  if (c.stamp != g_nodes.generation) {
    c.stamp = g_nodes.generation;
    c.node = AStarNode{};
  }
  return c.node;
}

// Reads without stamping, so looking at a neighbour does not yet claim its node.
std::int32_t status_at(XYPair t) {
  const StampedNode& c = g_nodes.cells[cell_index(g_nodes.size, t.x, t.y)];
  return c.stamp == g_nodes.generation ? c.node.status : 0;
}

// x and y must be set before: the distance is measured from them, and wrapped_distance also fills
// dist_sq.
void set_estimate(AStarNode& n, XYPair destination) {
  n.cost_after = wrapped_distance({n.x, n.y}, destination, n.dist_sq);
}

int compare_nodes(const void* a, const void* b) {
  const AStarNode& p = *static_cast<const AStarNode*>(a);
  const AStarNode& q = *static_cast<const AStarNode*>(b);
  // Summed in 64 bits because cost_before can be kNoCost, the largest int32. With equal sums of 7,
  // a dist_sq of 10 comes before 16.
  const std::int64_t sp = std::int64_t(p.cost_before) + p.cost_after;
  const std::int64_t sq = std::int64_t(q.cost_before) + q.cost_after;
  if (sp != sq) return sp < sq ? -1 : 1;
  if (p.dist_sq != q.dist_sq) return p.dist_sq < q.dist_sq ? -1 : 1;
  return 0;
}

void* clone_node(const void* elem) {
  void* p = std::malloc(sizeof(AStarNode));
  if (p) std::memcpy(p, elem, sizeof(AStarNode));
  return p;
}

void free_node(void* p) { std::free(p); }

void engine_bug(const std::string& text) { debug_at_errlvl(ErrorLevel::BugScreen, text); }
void error_line(const std::string& text) { debug_at_errlvl(ErrorLevel::ErrorLine, text); }

// Which movement test a search applies to a step.
struct StepRules {
  std::int32_t npc = -1;  // an NPC's own test
  bool hero = false;      // the leader's test
  bool leader_blocks = false;
  const NpcGrid* grid = nullptr;
};

bool step_blocked(const StepRules& rules, XYPair from, std::int32_t dir) {
  std::int32_t reason = 0;
  if (rules.npc >= 0) {
    const bool blocked = npc_dir_blocked_from(rules.npc, from, dir, reason, rules.grid);
    // A block by the leader is passed over unless leader_blocks is set, so a path may then lead
    // through the leader's tile.
    return blocked && (reason != kNpcBlockedLeader || rules.leader_blocks);
  }
  if (rules.hero) return hero_step_blocked_from(0, from, dir, reason, rules.grid);
  return check_wall_edges(from.x, from.y, dir, false, true, false);
}

StepRules rules_for(std::int32_t npc, bool leader_blocks, bool hero_rules, bool obstacles) {
  StepRules rules;
  if (!obstacles) return rules;
  // An npc index outside the instances falls through to the leader's test or, without hero_rules,
  // to the walls alone.
  if (npc >= 0 && npc < std::int32_t(npc_instances().size())) {
    rules.npc = npc;
    rules.leader_blocks = leader_blocks;
  } else if (hero_rules) {
    rules.hero = true;
  } else {
    return rules;
  }
  rules.grid = build_npc_grid(rules.npc, rules.hero);
  return rules;
}

// The search proper, from a start on the grid; false when a safety check
// stopped it without a path.
bool run_search(AStarSearch& search, const StepRules& rules, AStarNode*& open) {
  const std::int64_t tiles = std::int64_t(g_nodes.size.x) * g_nodes.size.y;
  XYPair current = search.start;
  // The start is marked open but not put in the heap: it is the first current node, and its
  // has_parent stays 0.
  AStarNode& first = node_at(current);
  first.x = current.x;
  first.y = current.y;
  first.status = kAStarOpen;
  set_estimate(first, search.destination);
  XYPair best = current;
  std::int32_t best_dist_sq = first.dist_sq;
  std::int64_t closed = 0;
  for (;;) {
    if (current == search.destination) {
      build_path(search, search.destination);
      return true;
    }
    for (std::int32_t dir = 0; dir < 4; ++dir) {
      XYPair n = current;
      step_in_direction(n, dir, 1, 1);
      // A tile already open or closed is skipped, so it is pushed at most once and keeps the first
      // parent that reached it.
      if (!inside(g_nodes.size, n) || status_at(n) != 0) continue;
      // The current node counts in neither number: with a limit of 2, a start with free neighbours
      // adds two and refuses the third.
      if (search.limit > 0 && array_length(open) + closed >= search.limit) continue;
      // Tested before node_at, so a tile walled from this side stays unreached and can still be
      // entered from another.
      if (step_blocked(rules, current, dir)) continue;
      AStarNode& node = node_at(n);
      node.x = n.x;
      node.y = n.y;
      node.has_parent = -1;
      node.status = kAStarOpen;
      node.parent = current;
      // Reads the position, status, has_parent and parent set above, so it has to come after them.
      node.cost_before = cost_before_node(search, node);
      set_estimate(node, search.destination);
      // The heap holds nodes by value, so closing the grid's node later does not change the order
      // of the list.
      array_heappush(open, &node);
    }
    AStarNode& cur = node_at(current);
    // Each tile is pushed at most once, so a current node that is no longer open means that the
    // list and the grid disagree.
    if (cur.status != kAStarOpen) {
      engine_bug("A*: open list corrupted");
      return false;
    }
    cur.status = kAStarClosed;
    ++closed;
    // Strictly less, so of tiles equally near the destination the one closed first stays the end
    // of a short path.
    if (cur.dist_sq < best_dist_sq) {
      best = current;
      best_dist_sq = cur.dist_sq;
    }
    if (array_length(open) == 0) {
      build_path(search, best);
      return true;
    }
    // Read before the pop, which takes open[0] off the list.
    current = {open[0].x, open[0].y};
    array_heappop(open);
    if (closed > tiles) {
      engine_bug("A* infinite loop: " + std::to_string(closed) + " iterations is bigger than mapsize");
      return false;
    }
  }
}

}  // namespace

constinit const TypeTable type_table_AStarNode = {
    .element_len = sizeof(AStarNode),
    .heap_copy = clone_node,
    .heap_free = free_node,
    .compare = compare_nodes,
    .name = "AStarNode",
};

void astar_init(AStarSearch& search, XYPair start, XYPair destination, std::int32_t limit) {
  search = AStarSearch{};
  search.start = start;
  search.destination = destination;
  search.limit = limit;
}

void astar_free(AStarSearch& search) {
  search.path = {};
  search.generation = 0;
}

void astar_search(AStarSearch& search, std::int32_t npc, bool leader_blocks, bool hero_rules, bool obstacles) {
  search.path.clear();
  search.short_path = true;
  search.generation = 0;
  if (!inside(map_size(), search.start)) return;
  const std::uint32_t generation =
      next_generation(g_nodes.cells, g_nodes.size, g_nodes.generation, [](StampedNode& c) -> std::uint32_t& { return c.stamp; });
  // Must precede run_search: astar_node returns null while the search has no generation, and both
  // the costs and the path read nodes through it.
  search.generation = generation;
  const StepRules rules = rules_for(npc, leader_blocks, hero_rules, obstacles);
  AStarNode* open = nullptr;
  array_new(open, 0, 0, &type_table_AStarNode);
  if (!run_search(search, rules, open)) search.path.clear();
  array_free(open);
}

std::int32_t cost_before_node(const AStarSearch& search, const AStarNode& node) {
  if (node.x == search.start.x && node.y == search.start.y) return 0;
  if (node.has_parent != -1) return kNoCost;
  if (node.status == 0) {
    error_line("ERROR empty node in cost_before_node at " + xypair_str({node.x, node.y}));
    return kNoCost;
  }
  const AStarNode* parent = astar_node(search, node.parent);
  const std::int32_t before = parent ? parent->cost_before : 0;
  // An unknown cost stays kNoCost, since adding 1 to it would overflow.
  return before == kNoCost ? kNoCost : before + 1;
}

XYPair astar_node_parent(const AStarNode& node) {
  if (node.has_parent != -1)
    error_line("AStarNode.parent: Attempted to access non-existant parent for node " + xypair_str({node.x, node.y}));
  return node.parent;
}

void build_path(AStarSearch& search, XYPair end) {
  // Collected from the end backwards and reversed below: (2,0), (1,0), (0,0) becomes a path
  // starting at (0,0). An end equal to the start gives a path of one tile.
  search.path.assign(1, end);
  const std::int64_t tiles = std::int64_t(g_nodes.size.x) * g_nodes.size.y;
  std::int64_t appended = 0;
  XYPair at = end;
  while (!(at == search.start)) {
    const AStarNode* node = astar_node(search, at);
    if (!node || node->has_parent != -1) break;
    at = node->parent;
    search.path.push_back(at);
    if (++appended > tiles) {
      engine_bug("AStar result path safety check: " + std::to_string(appended) + " iterations is bigger than mapsize");
      break;
    }
  }
  std::reverse(search.path.begin(), search.path.end());
  search.short_path = !(end == search.destination);
}

AStarNode* astar_node(const AStarSearch& search, XYPair tile) {
  if (search.generation == 0 || search.generation != g_nodes.generation || !inside(g_nodes.size, tile)) return nullptr;
  // A tile the search did not reach gives a blank node with status 0, not null.
  return &node_at(tile);
}

const NpcGrid* build_npc_grid(std::int32_t npc, bool hero_search) {
  const std::uint32_t mark = next_generation(g_occupancy.marks, g_occupancy.size, g_occupancy.generation,
                                             [](std::uint32_t& m) -> std::uint32_t& { return m; });
  const XYPair size = g_occupancy.size;
  const NPCInstances& npcs = npc_instances();
  for (std::size_t i = 0; i < npcs.size(); ++i) {
    const NPCInstance& n = npcs[i];
    // An npc of -1 matches no index, so no instance is left out as the searcher.
    if (n.id < 1 || std::int64_t(i) == npc || n.not_obstruction) continue;
    if (hero_search) {
      const NPCDefinition* def = npc_instance_definition(n);
      if (!def || GetNPCD(*def, npcdActivation) == kActivationStepOn) continue;
    }
    // The tile it is heading for, rounded; one off the map's range reads
    // as 0 on that axis, so no mark lands outside the grid.
    std::int64_t cx = (std::int64_t(n.x) - n.xgo + 10) / kTileSize;
    // y 108 with ygo -12 gives (108 + 12 + 10) / 20 = 6, the tile where the step ends.
    std::int64_t cy = (std::int64_t(n.y) - n.ygo + 10) / kTileSize;
    if (cx < 0 || cx >= size.x) cx = 0;
    if (cy < 0 || cy >= size.y) cy = 0;
    if (size.x > 0 && size.y > 0) g_occupancy.marks[cell_index(size, std::int32_t(cx), std::int32_t(cy))] = mark;
  }
  return &g_occupancy;
}

std::int32_t npc_grid_cell(const NpcGrid* grid, std::int32_t x, std::int32_t y) {
  if (!grid || !inside(grid->size, {x, y})) return 0;
  const std::size_t i = cell_index(grid->size, x, y);
  return i < grid->marks.size() && grid->marks[i] == grid->generation ? -1 : 0;
}

void install_astar_hooks() {
  WorldSeams seams = world_seams();
  seams.npc_grid_cell = npc_grid_cell;
  set_world_seams(seams);
}

void reset_astar_state() {
  g_nodes = NodeGrid{};
  g_occupancy = NpcGrid{};
  WorldSeams seams = world_seams();
  // Taken out only while it is still this module's, so another function put there stays.
  if (seams.npc_grid_cell == &npc_grid_cell) {
    seams.npc_grid_cell = nullptr;
    set_world_seams(seams);
  }
}
