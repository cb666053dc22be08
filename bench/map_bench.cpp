// One walking tick on a big map against the 16.7 ms a tick has at 60
// frames a second:
//   walk_tick: four heroes in a caterpillar walking to and fro on a map of
//     16 layers of 100 x 100 tiles, each tick the party's movement and a
//     drawing of the game screen (320 x 200, fb backend on its in-memory
//     screen), the camera on the leader.
// The peer is the frame's budget itself, so the ratio is the share of the
// budget spent.
//   map_state_roundtrip: every part of that map saved to its state files
//     and loaded back, against cp of the six files and a sync.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "core/random.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/map/map_state_files.h"
#include "game/party/party_movement.h"
#include "game/party/trail.h"
#include "gamedata/npcs.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemaps.h"
#include "graphics/draw/frame.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/backendprocs.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/pages.h"
#include "graphics/tiles/tilemap.h"
#include "platform/fb/fbmem.h"
#include "platform/fb/fbruntime.h"
#include "platform/fb/gfx_fb.h"
#include "ratio_reporter.h"
#include "slices/slice.h"
#include "slices/slice_types.h"

namespace {

constexpr double kFrameBudget = 1.0 / 60;
constexpr std::int32_t kMapSide = 100;
constexpr std::int32_t kLayers = 16;
// Tiles the leader walks before it turns back.
constexpr std::int32_t kWalkTiles = 12;

struct WalkWorld {
  bool up = false;
  TilesetData tileset;
  std::int32_t steps = 0;

  WalkWorld() {
    reset_game_floor_state();
    fb_set_library(&fb_memory_library());
    BackendSelection selection;
    selection.init_preferred_gfx_backend = [] {
      BackendProcs procs = default_backend_procs();
      gfx_fb_setprocptrs(procs);
      install_backend_procs(procs);
      char info[512] = {};
      if (procs.gfx_init(backend_terminate_callback, "", info, 511) != 0) note_current_backend("fb", false);
    };
    set_backend_selection(selection);
    init_graphics();
    init_slices();
    up = true;

    dim_gmap(800);
    seed_random(7);
    map_size() = {kMapSide, kMapSide};
    map_tiles().redim(0, kLayers - 1);
    for (std::int32_t i = 0; i < kLayers; ++i) {
      TileMap& layer = map_tiles()[i];
      layer = TileMap{kMapSide, kMapSide, std::vector<std::uint8_t>(kMapSide * kMapSide), i};
      // Upper layers mostly empty (0 is transparent there), as maps are.
      for (std::uint8_t& t : layer.data)
        t = std::uint8_t(i == 0 || random_int_below(4) == 0 ? random_int_below(kTilesetTiles) : 0);
    }
    pass_map() = TileMap{kMapSide, kMapSide, std::vector<std::uint8_t>(kMapSide * kMapSide), 0};
    foe_map() = pass_map();
    zonemap_init(zone_map(), kMapSide, kMapSide);

    Frame* strip = frame_new(20, 20 * kTilesetTiles);
    for (std::int32_t y = 0; y < strip->h; ++y)
      for (std::int32_t x = 0; x < strip->w; ++x) strip->image[y * strip->pitch + x] = std::uint8_t(1 + (x + y) % 255);
    tileset.graphics.reset(strip);

    game_slice_tree_setup();
    for (std::int32_t i = 0; i < kLayers; ++i) {
      Slice* sl = game_slices().MapLayer[i];
      ChangeMapSlice(sl, &map_tiles()[i], &pass_map(), i > 0 ? 1 : 0);
      ChangeMapSliceTileset(sl, &tileset);
    }

    // Bitset 1: the whole caterpillar walks.
    gen()[101] |= 1 << 1;
    for (std::int32_t slot = 0; slot < kActivePartySlots; ++slot) {
      party()[slot].id = slot;
      party()[slot].stats.cur[kStatHP] = party()[slot].stats.max[kStatHP] = 100;
      hero_motion()[slot].slot = slot;
    }
    cats()[0] = {50 * 20, 50 * 20, 0, 1};
    reset_caterpillar_trail();
  }
  ~WalkWorld() {
    if (up) close_gfx_library();
    reset_game_floor_state();
  }

  void tick() {
    HeroMotion& leader = hero_motion()[0];
    if (leader.xgo == 0 && leader.ygo == 0) {
      const bool east = (steps++ / kWalkTiles) % 2 == 0;
      leader.xgo = east ? -20 : 20;
      cats()[0].dir = east ? 1 : 3;
    }
    update_heroes_and_steps(0);
    play_state().camera_pos = {cats()[0].x - 150, cats()[0].y - 90};
    draw_game_screen();
  }
};

WalkWorld* g_world = nullptr;

void ours_walk_tick(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    g_world->tick();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count());
  }
}

// The budget as a peer: an iteration of exactly one frame's time.
void peer_frame_budget(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kFrameBudget);
}

BENCHMARK(ours_walk_tick)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(peer_frame_budget)->Name("peer_walk_tick")->Unit(benchmark::kMicrosecond)->UseManualTime();

// Every part of the walking map written to its state files in a temporary
// folder and read back. Each layer's tile set number is the one the map's
// settings name, with the walk's strip, so reading the settings back loads
// no tile set and the walk keeps drawing what it drew.
struct StateFiles {
  std::string dir;
  std::vector<std::string> files;
  std::string copies;

  explicit StateFiles(const TilesetData& tileset) {
    char pattern[] = "/tmp/mvl_statebench.XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir = pattern;
    set_tmpdir_path(dir + "/");
    copies = dir + "/copies";
    mkdir(copies.c_str(), 0700);
    // The map's NPCs, as a map of the game has them: 36 definitions, 40
    // instances placed.
    SETBINSIZE(binN, 2 * kNPCDataFields);
    npc_pools()[0].assign(36, NPCDefinition{});
    for (int i = 0; i < 40; ++i) npc_instances()[std::size_t(i)] = NPCInstance{.x = 20 * i, .y = 40, .id = 1 + i % 36};
    for (std::int32_t i = 0; i < kMapLayerTilesets; ++i) {
      LayerTileset& layer = map_tileset(i);
      layer.tileset = get_layer_tileset(i, gmap().items());
      layer.data.graphics.reset(frame_reference(tileset.graphics.get()));
    }
    save_map_state(0, kMapBitsAll, "map");
    for (const char* suffix : {"_map.tmp", "_l.reld.tmp", "_n.tmp", "_t.tmp", "_p.tmp", "_z.tmp"})
      files.push_back(mapstatetemp(0, "map") + suffix);
  }
  ~StateFiles() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    set_tmpdir_path("");
  }
};

StateFiles* g_state = nullptr;

void ours_map_state_roundtrip(benchmark::State& state) {
  for (auto _ : state) {
    save_map_state(0, kMapBitsAll, "map");
    load_map_state(0, kMapBitsAll, "map", true);
  }
}

// cp of the six files and a sync: what the round trip stores, written
// again and put on the disk.
void peer_cp_sync(benchmark::State& state) {
  std::vector<std::string> cp = {"cp"};
  cp.insert(cp.end(), g_state->files.begin(), g_state->files.end());
  cp.push_back(g_state->copies);
  for (auto _ : state)
    if (!run_peer_tool(cp) || !run_peer_tool({"sync"})) {
      state.SkipWithError("cp or sync did not run");
      break;
    }
}

BENCHMARK(ours_map_state_roundtrip)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_cp_sync)->Name("peer_map_state_roundtrip/cp_sync")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  WalkWorld world;
  world.tick();
  const Frame* page = page_frame(game_draw_page());
  const std::uint8_t* row = page ? page->image + 100 * page->pitch : nullptr;
  if (!row || (row[100] == 0 && row[200] == 0)) {
    std::fprintf(stderr, "map_bench: the map was not drawn\n");
    return 1;
  }
  g_world = &world;
  StateFiles state_files(world.tileset);
  g_state = &state_files;
  run_ratio_benchmarks(argc, argv);
  g_state = nullptr;
  g_world = nullptr;
  return 0;
}
