// One tick of the map's NPCs against the 16.7 ms a tick has at 60 frames a
// second:
//   npc_tick: 300 NPCs of the movement types 1-14 (speeds 1-10) on a map
//     of 100 x 100 tiles with seeded walls, the leader walking among them;
//     each tick every instance chooses, walks and is tested as play does it.
//   npc_tick_paths: the same with 30 of them walking to the leader by
//     pathfinding (type 15).
// The peer is the frame's budget itself, so each ratio is the share of the
// budget spent.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/random.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_movement.h"
#include "game/npcs/npc_table.h"
#include "game/party/trail.h"
#include "gamedata/npcs.h"
#include "gamedata/session.h"
#include "gamedata/zonemaps.h"
#include "graphics/tiles/tilemap.h"
#include "ratio_reporter.h"

namespace {

constexpr double kFrameBudget = 1.0 / 60;
constexpr std::int32_t kMapSide = 100;
constexpr std::int32_t kPathers = 30;

struct NpcWorld {
  std::int32_t leader_steps = 0;

  NpcWorld() {
    reset_game_floor_state();
    install_game_hooks();
    dim_gmap(800);
    seed_random(11);
    map_size() = {kMapSide, kMapSide};
    pass_map() = TileMap{kMapSide, kMapSide, std::vector<std::uint8_t>(kMapSide * kMapSide), 0};
    foe_map() = pass_map();
    zonemap_init(zone_map(), kMapSide, kMapSide);
    // One tile in eight has a wall on one edge, both sides of it.
    for (std::int32_t y = 0; y < kMapSide; ++y)
      for (std::int32_t x = 0; x < kMapSide; ++x) {
        if (random_int_below(8) != 0) continue;
        const std::int32_t dir = random_int_below(4);
        static const std::int32_t dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
        const std::int32_t nx = x + dx[dir], ny = y + dy[dir];
        pass_map().data[std::size_t(x + y * kMapSide)] |= std::uint8_t(1 << dir);
        if (nx >= 0 && ny >= 0 && nx < kMapSide && ny < kMapSide)
          pass_map().data[std::size_t(nx + ny * kMapSide)] |= std::uint8_t(1 << ((dir + 2) % 4));
      }
    // Definitions 0-13 are types 1-14, 14 is type 15.
    npc_pools()[0].assign(15, NPCDefinition{});
    for (std::int32_t d = 0; d < 15; ++d) {
      SetNPCD(npc_pools()[0][std::size_t(d)], npcdMoveType, d + 1);
      SetNPCD(npc_pools()[0][std::size_t(d)], npcdSpeed, 1 + d % 10);
    }
    cats()[0] = {50 * 20, 50 * 20, 0, 1};
    reset_caterpillar_trail();
  }
  ~NpcWorld() { reset_game_floor_state(); }

  void place(std::int32_t pathers) {
    seed_random(5);
    for (std::int32_t i = 0; i < kMapNPCInstances; ++i) {
      NPCInstance& n = npc_instances()[std::size_t(i)];
      n = NPCInstance{};
      n.id = (i < pathers ? 14 : i % 14) + 1;
      n.x = random_int_below(kMapSide) * 20;
      n.y = random_int_below(kMapSide) * 20;
      n.d = random_int_below(4);
      npc_runtime()[std::size_t(i)] = NpcRuntime{};
    }
  }

  void tick() {
    HeroMotion& leader = hero_motion()[0];
    TrailPoint& lead = cats()[0];
    if (leader.xgo == 0 && leader.ygo == 0) {
      const bool east = (leader_steps++ / 10) % 2 == 0;
      leader.xgo = east ? -20 : 20;
      lead.dir = east ? 1 : 3;
    }
    // The leader's own walk, without the party's tests: only where it stands
    // matters to the NPCs.
    const std::int32_t step = leader.xgo < 0 ? 4 : -4;
    lead.x += step;
    leader.xgo += step;
    update_npcs();
  }
};

NpcWorld* g_world = nullptr;

void timed_ticks(benchmark::State& state, std::int32_t pathers) {
  g_world->place(pathers);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    g_world->tick();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count());
  }
}

void ours_npc_tick(benchmark::State& state) { timed_ticks(state, 0); }
void ours_npc_tick_paths(benchmark::State& state) { timed_ticks(state, kPathers); }

// The budget as a peer: an iteration of exactly one frame's time.
void peer_frame_budget(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kFrameBudget);
}

BENCHMARK(ours_npc_tick)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(peer_frame_budget)->Name("peer_npc_tick")->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(ours_npc_tick_paths)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(peer_frame_budget)->Name("peer_npc_tick_paths")->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  NpcWorld world;
  g_world = &world;
  // The NPCs must really walk, or the figure measures nothing.
  world.place(0);
  std::int64_t moved = 0;
  std::vector<XYPair> before;
  for (const NPCInstance& n : npc_instances()) before.push_back({n.x, n.y});
  for (std::int32_t t = 0; t < 40; ++t) world.tick();
  for (std::size_t i = 0; i < before.size(); ++i)
    moved += npc_instances()[i].x != before[i].x || npc_instances()[i].y != before[i].y;
  if (moved < 100) {
    std::fprintf(stderr, "npc_bench: only %lld of the NPCs walked\n", static_cast<long long>(moved));
    return 1;
  }
  run_ratio_benchmarks(argc, argv);
  g_world = nullptr;
  return 0;
}
