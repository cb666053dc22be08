// A*: paths as exact tile lists on hand-drawn maps (walls, edge walls, ties
// by the key and by the heap's order, a walled-in destination, one off the
// map, the wrap seam, the limit), a start off the map, the open list's
// element type, the occupancy grid and the searches that use it, a grid
// reused across searches and maps, and the safety texts.
#include "game/pathing/astar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/array.h"
#include "game/party/move_test_util.h"
#include "game/world_seams.h"
#include "gamedata/npcs.h"

namespace {

using Path = std::vector<XYPair>;

std::string path_str(const Path& p) {
  std::string s;
  for (const XYPair& t : p) s += "(" + std::to_string(t.x) + "," + std::to_string(t.y) + ")";
  return s;
}

struct AStar : ::testing::Test {
  movetest::MapScope map;
  AStar() { install_astar_hooks(); }
  // Rows of the map: '#' a tile walled on all four edges, anything else
  // open. The rows give the map's size.
  void draw(const std::vector<std::string>& rows, bool wraps = false) {
    map.set_map(std::int32_t(rows[0].size()), std::int32_t(rows.size()), wraps);
    for (std::size_t y = 0; y < rows.size(); ++y)
      for (std::size_t x = 0; x < rows[y].size(); ++x)
        if (rows[y][x] == '#') map.set_pass(std::int32_t(x), std::int32_t(y), 15);
  }
  // A search by the map's walls alone.
  AStarSearch walls(XYPair start, XYPair dest, std::int32_t limit = 0) {
    AStarSearch s;
    astar_init(s, start, dest, limit);
    astar_search(s, -1, false, false, false);
    return s;
  }
  AStarSearch hero(XYPair start, XYPair dest, bool obstacles = true) {
    AStarSearch s;
    astar_init(s, start, dest, 1000);
    astar_search(s, -1, false, true, obstacles);
    return s;
  }
  // An enabled instance of definition 0 heading for nothing, on tile t.
  NPCInstance& npc(std::size_t i, XYPair t) {
    if (npc_pools()[0].empty()) npc_pools()[0] = NPCDefinitionPool(2);
    NPCInstance& n = npc_instances()[i];
    n = NPCInstance{};
    n.id = 1;
    n.x = t.x * 20;
    n.y = t.y * 20;
    return n;
  }
};

struct PathRow {
  const char* what;
  std::vector<std::string> rows;
  XYPair start, dest;
  Path path;
  bool short_path;
};

TEST_F(AStar, PathsOnDrawnMaps) {
  const PathRow rows[] = {
      {"a straight line", {"......", "......", "......"}, {0, 1}, {4, 1}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, false},
      {"start is the destination", {"....", "...."}, {2, 1}, {2, 1}, {{2, 1}}, false},
      {"a corridor past a dead end",
       {"..#...", ".##.#.", "....#."},
       {0, 0},
       {5, 2},
       {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {3, 1}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 2}},
       false},
      // Round a block either way costs the same: north is pushed first and
      // the heap keeps the first of equal keys on top.
      {"equal keys: the first pushed", {".....", "..#..", "....."}, {1, 1}, {3, 1},
       {{1, 1}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}, false},
      // West and south lead equally far; west's frontier is nearer by
      // squared distance (2 against 4), so it goes first though pushed last.
      {"equal sums: the smaller squared distance", {"....", "....", "...."}, {2, 0}, {0, 1},
       {{2, 0}, {1, 0}, {1, 1}, {0, 1}}, false},
      // Every tile on the way keeps the same sum, so the squared distance
      // alone steers: south first, the big difference, then west.
      {"a destination off the map",
       {"....................", "....................", "....................", "....................",
        "....................", "....................", "....................", "....................",
        "....................", "....................", "....................", "....................",
        "....................", "....................", "...................."},
       {10, 5},
       {-5, 400},
       {{10, 5}, {10, 6}, {10, 7}, {10, 8}, {10, 9}, {10, 10}, {10, 11}, {10, 12}, {10, 13}, {10, 14}, {9, 14},
        {8, 14}, {7, 14}, {6, 14}, {5, 14}, {4, 14}, {3, 14}, {2, 14}, {1, 14}, {0, 14}},
       true},
  };
  for (const PathRow& r : rows) {
    draw(r.rows);
    const AStarSearch s = walls(r.start, r.dest);
    EXPECT_EQ(path_str(s.path), path_str(r.path)) << r.what;
    EXPECT_EQ(s.short_path, r.short_path) << r.what;
  }
}

TEST_F(AStar, AWalledInDestinationEndsOnTheNearestTileBySquaredDistance) {
  // The destination (5, 1) is open but its south edge is walled, and every
  // other way in is a block; (5, 2) below it is the nearest reachable tile.
  draw({"....####", "###.#.##", "###...##", "########"});
  map.set_pass(5, 1, 4);
  const AStarSearch s = walls({0, 0}, {5, 1});
  EXPECT_EQ(path_str(s.path), path_str({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {4, 2}, {5, 2}}));
  EXPECT_TRUE(s.short_path);
  // Its own north edge is open from outside: the wall is the one on the
  // entered tile's facing edge that counts.
  map.set_pass(5, 1, 0);
  EXPECT_EQ(walls({0, 0}, {5, 1}).path.back().y, 1);
}

TEST_F(AStar, PathsCrossTheWrapSeam) {
  draw({"..........", "..........", ".........."}, true);
  const AStarSearch s = walls({1, 1}, {8, 1});
  EXPECT_EQ(path_str(s.path), path_str({{1, 1}, {0, 1}, {9, 1}, {8, 1}}));
  EXPECT_FALSE(s.short_path);
  // Vertically as well, and the same map cropped goes the long way.
  EXPECT_EQ(path_str(walls({4, 0}, {4, 2}).path), path_str({{4, 0}, {4, 2}}));
  draw({"..........", "..........", ".........."}, false);
  EXPECT_EQ(walls({1, 1}, {8, 1}).path.size(), 8u);
}

TEST_F(AStar, TheLimitEndsOnTheBestTileFoundSoFar) {
  draw(std::vector<std::string>(15, std::string(20, '.')));
  // Five nodes are added, (1, 0), (0, 1), (2, 0), (1, 1) and (3, 0);
  // (3, 0) came nearest.
  AStarSearch s = walls({0, 0}, {19, 14}, 5);
  EXPECT_EQ(path_str(s.path), path_str({{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  EXPECT_TRUE(s.short_path);
  // Unlimited it arrives.
  s = walls({0, 0}, {19, 14});
  EXPECT_EQ(s.path.size(), 34u);
  EXPECT_FALSE(s.short_path);
}

TEST_F(AStar, ALimitOf1000ReachesNoMoreTiles) {
  draw(std::vector<std::string>(100, std::string(100, '.')));
  AStarSearch s = walls({50, 50}, {-5, 400}, 1000);
  std::int32_t reached = 0;
  for (std::int32_t y = 0; y < 100; ++y)
    for (std::int32_t x = 0; x < 100; ++x) reached += astar_node(s, {x, y})->status != 0;
  // The node being expanded is neither open nor closed yet, so the last
  // one added can be the 1000th after the start.
  EXPECT_EQ(reached, 1001);
  EXPECT_TRUE(s.short_path);
  EXPECT_FALSE(s.path.empty());
}

TEST_F(AStar, AStartOffTheMapGivesAnEmptyPath) {
  for (bool wraps : {false, true}) {
    draw({"....", "....", "...."}, wraps);
    for (XYPair start : {XYPair{-1, 1}, XYPair{4, 1}, XYPair{1, -1}, XYPair{1, 3}, XYPair{INT32_MIN, INT32_MAX}}) {
      const AStarSearch s = walls(start, {1, 1});
      EXPECT_TRUE(s.path.empty()) << start.x << "," << start.y << " wraps " << wraps;
      EXPECT_TRUE(s.short_path);
    }
  }
  EXPECT_TRUE(map.sink.empty());
}

TEST_F(AStar, TheOpenListOrdersBySumThenSquaredDistance) {
  AStarNode* heap = nullptr;
  array_new(heap, 0, 0, &type_table_AStarNode);
  // (cost_before, cost_after, dist_sq, tag in x)
  const std::int32_t nodes[][4] = {{3, 4, 9, 0}, {1, 5, 2, 1}, {2, 4, 5, 2}, {0, 7, 1, 3}, {6, 1, 3, 4}, {5, 0, 0, 5}};
  for (const auto& n : nodes) {
    AStarNode node;
    node.cost_before = n[0];
    node.cost_after = n[1];
    node.dist_sq = n[2];
    node.x = n[3];
    array_heappush(heap, &node);
  }
  std::vector<std::int32_t> order;
  while (array_length(heap) > 0) {
    order.push_back(heap[0].x);
    array_heappop(heap);
  }
  EXPECT_EQ(order, (std::vector<std::int32_t>{5, 1, 2, 3, 4, 0}));
  // A sum past the 32-bit range still orders after a small one.
  AStarNode big, small;
  big.cost_before = INT32_MAX;
  big.cost_after = 5;
  small.cost_before = 1;
  EXPECT_GT(type_table_AStarNode.compare(&big, &small), 0);
  EXPECT_EQ(type_table_AStarNode.compare(&small, &small), 0);
  array_free(heap);
  EXPECT_EQ(std::string(type_table_AStarNode.name), "AStarNode");
  void* copy = type_table_AStarNode.heap_copy(&big);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<AStarNode*>(copy)->cost_before, INT32_MAX);
  type_table_AStarNode.heap_free(copy);
}

struct CellRow {
  const char* what;
  XYPair pos, go;  // pixels
  XYPair cell;
};

TEST_F(AStar, AnNpcTakesTheTileItIsHeadingFor) {
  map.set_map(10, 8);
  const CellRow rows[] = {
      {"standing", {60, 40}, {0, 0}, {3, 2}},
      {"half way east", {70, 40}, {-10, 0}, {4, 2}},
      {"just set off north", {60, 39}, {0, 19}, {3, 1}},
      {"rounds to the nearer tile", {69, 49}, {0, 0}, {3, 2}},
      {"rounds to the nearer tile, past half", {70, 50}, {0, 0}, {4, 3}},
      {"at the map's width", {200, 40}, {0, 0}, {0, 2}},
      {"heading past the bottom", {60, 140}, {0, -20}, {3, 0}},
      {"left of the map", {-40, 40}, {0, 0}, {0, 2}},
      {"above the map", {60, -400}, {0, 0}, {3, 0}},
      {"far off both ways", {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {0, 0}},
  };
  for (const CellRow& r : rows) {
    NPCInstance& n = npc(0, {0, 0});
    n.x = r.pos.x;
    n.y = r.pos.y;
    n.xgo = r.go.x;
    n.ygo = r.go.y;
    const NpcGrid* grid = build_npc_grid(-1, false);
    std::vector<std::string> taken;
    for (std::int32_t y = 0; y < 8; ++y)
      for (std::int32_t x = 0; x < 10; ++x)
        if (npc_grid_cell(grid, x, y) != 0) taken.push_back(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(taken, std::vector<std::string>{std::to_string(r.cell.x) + "," + std::to_string(r.cell.y)}) << r.what;
    EXPECT_EQ(npc_grid_cell(grid, r.cell.x, r.cell.y), -1) << r.what;
  }
}

TEST_F(AStar, TheGridLeavesOutWhoNeverObstructs) {
  map.set_map(10, 8);
  npc_pools()[0] = NPCDefinitionPool(2);
  SetNPCD(npc_pools()[0][1], npcdActivation, 2);  // id 2 is used by stepping on it
  npc(0, {1, 1});
  npc(1, {2, 1}).id = -1;                   // hidden
  npc(2, {3, 1}).not_obstruction = true;    // walks through
  npc(3, {4, 1}).id = 2;                    // step-on
  npc(4, {5, 1});                           // the searcher
  npc(5, {6, 1}).id = 40;                   // past the pool
  auto taken = [](const NpcGrid* grid) {
    std::string s;
    for (std::int32_t x = 0; x < 10; ++x) s += npc_grid_cell(grid, x, 1) ? '#' : '.';
    return s;
  };
  // An NPC's search keeps the step-on NPC (it blocks other NPCs) and one
  // whose definition is missing; a hero's leaves both out.
  EXPECT_EQ(taken(build_npc_grid(4, false)), ".#..#.#...");
  EXPECT_EQ(taken(build_npc_grid(-1, true)), ".#...#....");
  // Off the grid, and without one, nothing stands.
  const NpcGrid* grid = build_npc_grid(-1, false);
  EXPECT_EQ(npc_grid_cell(grid, -1, 1), 0);
  EXPECT_EQ(npc_grid_cell(grid, 10, 1), 0);
  EXPECT_EQ(npc_grid_cell(nullptr, 1, 1), 0);
  // The world's seam reads the same cells.
  EXPECT_EQ(world_seams().npc_grid_cell(grid, 1, 1), -1);
  EXPECT_EQ(world_seams().npc_grid_cell(grid, 2, 1), 0);
}

TEST_F(AStar, AHeroSearchGoesRoundNpcsAWallsSearchThroughThem) {
  draw({".....", ".....", "....."});
  map.place_leader(0, 1);
  npc(0, {2, 1});
  const Path straight{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
  EXPECT_EQ(path_str(walls({0, 1}, {4, 1}).path), path_str(straight));
  EXPECT_EQ(path_str(hero({0, 1}, {4, 1}, false).path), path_str(straight));
  // Without obstacles an NPC's search is the walls' as well; an NPC past
  // the table is none, so with hero rules the leader's test applies.
  AStarSearch s;
  astar_init(s, {0, 1}, {4, 1}, 1000);
  astar_search(s, 3, true, false, false);
  EXPECT_EQ(path_str(s.path), path_str(straight));
  astar_search(s, kMapNPCInstances, false, true, true);
  EXPECT_EQ(s.path.size(), 7u);
  // Round it by the north, first pushed; from (3, 0) east and south tie and
  // east, pushed first, stays on top, so the path comes down at the end.
  EXPECT_EQ(path_str(hero({0, 1}, {4, 1}).path), path_str({{0, 1}, {1, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}}));
  // The leader's own test: with walls suspended it passes a block, and an
  // NPC on the destination leaves the path beside it.
  map.set_pass(1, 0, 15);
  map.set_pass(1, 2, 15);
  map.set_pass(1, 1, 15);
  EXPECT_EQ(hero({0, 1}, {4, 1}).path.size(), 1u);
  gen()[44] = 1 << 3;  // "herowalls" suspended
  EXPECT_EQ(path_str(hero({0, 1}, {2, 2}).path), path_str({{0, 1}, {1, 1}, {1, 2}, {2, 2}}));
  s = hero({0, 1}, {2, 1});
  EXPECT_TRUE(s.short_path);
  EXPECT_EQ(s.path.size(), 2u);
  // The leader's position is left where it was.
  EXPECT_EQ(cats()[0].x, 0);
  EXPECT_EQ(cats()[0].y, 20);
}

TEST_F(AStar, EachSearchSeesOnlyItsOwnNodes) {
  // The first search closes most of the map; the second, on the same grid,
  // must find those tiles unreached again, and a smaller map after it
  // must not read the old map's rows.
  draw({"......", "......", "......", "......"});
  EXPECT_EQ(walls({0, 0}, {5, 3}).path.size(), 9u);
  EXPECT_EQ(walls({5, 3}, {0, 0}).path.size(), 9u);
  AStarSearch first = walls({0, 0}, {5, 0});
  ASSERT_NE(astar_node(first, {3, 0}), nullptr);
  EXPECT_EQ(astar_node(first, {3, 0})->status, kAStarClosed);
  const AStarSearch second = walls({0, 3}, {1, 3});
  EXPECT_EQ(astar_node(first, {3, 0}), nullptr);  // gone with the next search
  EXPECT_EQ(astar_node(second, {3, 0})->status, 0);
  EXPECT_EQ(astar_node(second, {6, 0}), nullptr);
  draw({"...", "...", "#.#"});
  EXPECT_EQ(path_str(walls({0, 0}, {1, 2}).path), path_str({{0, 0}, {0, 1}, {1, 1}, {1, 2}}));
  draw({"......", "......", "......", "......"});
  EXPECT_EQ(path_str(walls({4, 3}, {5, 3}).path), path_str({{4, 3}, {5, 3}}));
  // A freed search holds nothing.
  astar_free(first);
  EXPECT_TRUE(first.path.empty());
}

TEST_F(AStar, CostBeforeAndParentOfANode) {
  draw({"....", "...."});
  AStarSearch s = walls({0, 0}, {3, 1});
  AStarNode node;
  node.x = 3;
  node.y = 1;
  EXPECT_EQ(cost_before_node(s, node), INT32_MAX);  // no parent
  node.has_parent = -1;
  node.parent = {3, 0};
  EXPECT_EQ(cost_before_node(s, node), INT32_MAX);  // never reached
  EXPECT_EQ(map.sink.texts(), std::vector<std::string>{"ERROR empty node in cost_before_node at 3,1"});
  EXPECT_EQ(map.sink.messages()[0].level, ErrorLevel::ErrorLine);
  map.sink.clear();
  node.status = kAStarOpen;
  EXPECT_EQ(cost_before_node(s, node), astar_node(s, {3, 0})->cost_before + 1);
  node.x = 0;
  node.y = 0;
  EXPECT_EQ(cost_before_node(s, node), 0);  // the start
  EXPECT_EQ(astar_node(s, {3, 1})->cost_before, 4);

  EXPECT_EQ(astar_node_parent(*astar_node(s, {3, 1})).x, astar_node(s, {3, 1})->parent.x);
  EXPECT_TRUE(map.sink.empty());
  AStarNode orphan;
  orphan.x = 2;
  orphan.y = 1;
  orphan.parent = {7, 7};
  EXPECT_EQ(astar_node_parent(orphan).x, 7);
  EXPECT_EQ(map.sink.texts(),
            std::vector<std::string>{"AStarNode.parent: Attempted to access non-existant parent for node 2,1"});
  EXPECT_EQ(map.sink.messages()[0].level, ErrorLevel::ErrorLine);
}

TEST_F(AStar, APathOfParentsGoingRoundStopsAtTheMapsSize) {
  draw({"....", "...."});
  AStarSearch s = walls({0, 0}, {3, 1});
  // Two nodes that name each other, neither the start.
  AStarNode* a = astar_node(s, {2, 0});
  AStarNode* b = astar_node(s, {2, 1});
  a->has_parent = b->has_parent = -1;
  a->parent = {2, 1};
  b->parent = {2, 0};
  build_path(s, {2, 0});
  EXPECT_EQ(map.sink.texts(),
            std::vector<std::string>{"AStar result path safety check: 9 iterations is bigger than mapsize"});
  EXPECT_EQ(map.sink.messages()[0].level, ErrorLevel::BugScreen);
  EXPECT_EQ(s.path.size(), 10u);
  EXPECT_TRUE(s.short_path);
  // A tile off the grid has no node: its path is itself.
  build_path(s, {9, 9});
  EXPECT_EQ(path_str(s.path), "(9,9)");
}

// A search started from inside another one's step test takes the grid
// over; the outer search finds its current node no longer open.
AStarSearch* g_outer = nullptr;
std::int32_t nested_search(const NpcGrid*, std::int32_t, std::int32_t) {
  if (g_outer) {
    g_outer = nullptr;
    AStarSearch inner;
    astar_init(inner, {0, 0}, {1, 0}, 0);
    astar_search(inner, -1, false, false, false);
  }
  return 0;
}

TEST_F(AStar, ANestedSearchCorruptsTheOpenList) {
  draw({"....", "...."});
  map.place_leader(0, 0);
  WorldSeams seams = world_seams();
  seams.npc_grid_cell = nested_search;
  set_world_seams(seams);
  AStarSearch s;
  astar_init(s, {3, 1}, {0, 0}, 0);
  g_outer = &s;
  astar_search(s, -1, false, true, true);
  EXPECT_TRUE(s.path.empty());
  EXPECT_EQ(map.sink.texts(), std::vector<std::string>{"A*: open list corrupted"});
  EXPECT_EQ(map.sink.messages()[0].level, ErrorLevel::BugScreen);
}

// Each step test reopens the closed nodes, so the search never runs dry.
AStarSearch* g_reopened = nullptr;
std::int32_t reopen_closed(const NpcGrid*, std::int32_t, std::int32_t) {
  for (std::int32_t x = 0; x < 4; ++x) {
    AStarNode* n = g_reopened ? astar_node(*g_reopened, {x, 0}) : nullptr;
    if (n && n->status == kAStarClosed) n->status = 0;
  }
  return 0;
}

TEST_F(AStar, ASearchClosingMoreThanTheMapStops) {
  draw({"...."});
  map.place_leader(0, 0);
  WorldSeams seams = world_seams();
  seams.npc_grid_cell = reopen_closed;
  set_world_seams(seams);
  AStarSearch s;
  astar_init(s, {0, 0}, {9, 9}, 0);
  g_reopened = &s;
  astar_search(s, -1, false, true, true);
  g_reopened = nullptr;
  EXPECT_TRUE(s.path.empty());
  EXPECT_EQ(map.sink.texts(), std::vector<std::string>{"A* infinite loop: 5 iterations is bigger than mapsize"});
  EXPECT_EQ(map.sink.messages()[0].level, ErrorLevel::BugScreen);
}

TEST_F(AStar, TheSeamIsTakenBackByTheReset) {
  EXPECT_EQ(world_seams().npc_grid_cell, &npc_grid_cell);
  reset_astar_state();
  EXPECT_NE(world_seams().npc_grid_cell, &npc_grid_cell);
  map.set_map(4, 4);
  npc(0, {1, 1});
  EXPECT_EQ(world_seams().npc_grid_cell(build_npc_grid(-1, false), 1, 1), 0);
}

}  // namespace
