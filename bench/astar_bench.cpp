// A* across a map of 256 x 256 tiles of walled blocks drawn from a seeded
// generator, from the top-left corner to the bottom-right one with no
// search limit, by the map's walls alone:
//   astar_corner_to_corner: a quarter of the tiles walled;
//   astar_dense_corner_to_corner: two fifths walled, near the density
//     where the open tiles stop joining up, so the way is a maze that
//     A* explores much of.
// The peer is a breadth-first flood fill of the same map from the same
// corner, by the same edge test, each tile's distance kept in an array the
// fill reuses: the least any search over the walls can do. The counters
// give the nodes A* closed and both path lengths in tiles.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/party/map_geometry.h"
#include "game/party/walls.h"
#include "game/pathing/astar.h"
#include "gamedata/zonemaps.h"
#include "graphics/tiles/tilemap.h"
#include "ratio_reporter.h"

namespace {

constexpr std::int32_t kSide = 256;
constexpr XYPair kStart{0, 0}, kDest{kSide - 1, kSide - 1};

struct WalledMap {
  // percent: the share of walled tiles.
  explicit WalledMap(std::int32_t percent) {
    map_size() = {kSide, kSide};
    // The first seed whose walls leave the far corner reachable.
    for (double seed = 1;; ++seed) {
      seed_random(seed);
      pass_map() = TileMap{kSide, kSide, std::vector<std::uint8_t>(kSide * kSide), 0};
      for (std::uint8_t& t : pass_map().data) t = random_int_below(100) < percent ? 15 : 0;
      pass_map().data.front() = pass_map().data.back() = 0;
      if (flood() > 0) break;
    }
    walls = pass_map();
  }
  // Makes this the map the world plays on.
  void use() { pass_map() = walls; }

  // The destination's distance in steps from the start, -1 unreached.
  std::int32_t flood() {
    distance.assign(std::size_t(kSide) * kSide, -1);
    queue.resize(distance.size());
    std::size_t head = 0, tail = 0;
    queue[tail++] = kStart;
    distance[0] = 0;
    while (head < tail) {
      const XYPair at = queue[head++];
      const std::int32_t next = distance[std::size_t(at.x + at.y * kSide)] + 1;
      for (std::int32_t dir = 0; dir < 4; ++dir) {
        XYPair n = at;
        step_in_direction(n, dir, 1, 1);
        if (n.x < 0 || n.y < 0 || n.x >= kSide || n.y >= kSide) continue;
        std::int32_t& d = distance[std::size_t(n.x + n.y * kSide)];
        if (d >= 0 || check_wall_edges(at.x, at.y, dir, false, true, false)) continue;
        d = next;
        queue[tail++] = n;
      }
    }
    return distance.back();
  }

  TileMap walls;
  std::vector<std::int32_t> distance;
  std::vector<XYPair> queue;
};

struct World {
  World() {
    reset_game_floor_state();
    install_game_hooks();
    dim_gmap(800);
    map_size() = {kSide, kSide};
    zonemap_init(zone_map(), kSide, kSide);
  }
  ~World() { reset_game_floor_state(); }
};

void ours_search(benchmark::State& state, WalledMap* map) {
  map->use();
  AStarSearch search;
  for (auto _ : state) {
    astar_init(search, kStart, kDest, 0);
    astar_search(search, -1, false, false, false);
    benchmark::DoNotOptimize(search.path.data());
  }
  std::int32_t closed = 0;
  for (std::int32_t y = 0; y < kSide; ++y)
    for (std::int32_t x = 0; x < kSide; ++x) {
      const AStarNode* n = astar_node(search, {x, y});
      closed += n && n->status == kAStarClosed;
    }
  state.counters["closed"] = closed;
  state.counters["path"] = double(search.path.size());
  state.counters["short"] = search.short_path;
  astar_free(search);
}

void peer_flood_fill(benchmark::State& state, WalledMap* map) {
  map->use();
  std::int32_t steps = 0;
  for (auto _ : state) {
    steps = map->flood();
    benchmark::DoNotOptimize(steps);
  }
  state.counters["path"] = steps + 1;
}

}  // namespace

int main(int argc, char** argv) {
  World world;
  WalledMap quarter(25), dense(40);
  for (auto [name, map] : {std::pair{"astar_corner_to_corner", &quarter}, std::pair{"astar_dense_corner_to_corner", &dense}}) {
    map->use();
    AStarSearch check;
    astar_init(check, kStart, kDest, 0);
    astar_search(check, -1, false, false, false);
    if (check.short_path || check.path.size() < std::size_t(2 * kSide - 1)) {
      std::fprintf(stderr, "astar_bench: no path across the map of %s\n", name);
      return 1;
    }
    benchmark::RegisterBenchmark((std::string("ours_") + name).c_str(), ours_search, map)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("peer_") + name + "/flood_fill").c_str(), peer_flood_fill, map)
        ->Unit(benchmark::kMicrosecond);
  }
  run_ratio_benchmarks(argc, argv);
  return 0;
}
