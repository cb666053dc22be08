// Interim: filled in by the pathfinding work.
#include "game/pathing/astar.h"

void astar_init(AStarSearch& search, XYPair start, XYPair destination, std::int32_t limit) {
  search = AStarSearch{};
  search.start = start;
  search.destination = destination;
  search.limit = limit;
}
void astar_free(AStarSearch& search) { search.path.clear(); }
void astar_search(AStarSearch& search, std::int32_t, bool, bool, bool) { search.path = {search.start}; }
std::int32_t cost_before_node(const AStarSearch&, const AStarNode&) { return 0; }
XYPair astar_node_parent(const AStarNode& node) { return node.parent; }
void build_path(AStarSearch& search, XYPair end) { search.path = {end}; }
void install_astar_hooks() {}
void reset_astar_state() {}
