// Entering a map and keeping its state, on the builder's game whose map 0
// has 8 layers of 250 by 250 tiles and whose words 17 and 18 are 2 (the
// map is loaded from its lumps every time, never from a state file):
//   enter_map: the whole entry of map 0 (its settings, layers, pass, foe
//     and zone maps, NPCs and doors, the slices, the party's trail and the
//     map's script queued), against /lumps: the lumps' own loaders alone
//     on the same files (the layers, the pass and foe maps, the zones, the
//     NPC definitions and instances, the doors), which is what an entry
//     can't do without;
//   enter_map_under_editor: the same with the editor's channel open, where
//     each lump the entry reads is also hashed (the editor's reports of
//     changed lumps are checked against the hashes), against the same;
//   map_state_roundtrip: every part of map 0 saved into its six state
//     files and loaded back, against /cp_sync: `cp` of the same six files
//     into another folder and `sync` of the copies (whole processes).
// Messages are dropped: the loaders' texts are not what is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "built_game.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/enter_map.h"
#include "game/map/map_data.h"
#include "game/map/map_state_files.h"
#include "game/program_paths.h"
#include "game/party/party.h"
#include "game/party/party_movement.h"
#include "game/state/tags.h"
#include "gamedata/gamefolder.h"
#include "gamedata/maplumps.h"
#include "gamedata/npcs.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemaps.h"
#include "peer_tool.h"
#include "played_game.h"
#include "ratio_reporter.h"
#include "script/fibres.h"

namespace {

const std::vector<std::string> kGameOptions = {"--maps",     "2",         "--map-size", "250x250",
                                               "--layers",   "8",         "--set-word", "demo.map:17=2",
                                               "--set-word", "demo.map:18=2"};
const char* const kStateSuffixes[] = {"_map.tmp", "_l.reld.tmp", "_n.tmp", "_t.tmp", "_p.tmp", "_z.tmp"};

builtgame::Game g_game;
std::string g_copies;

// A new game on map 0, as the player starts one.
bool start_game() {
  if (!builtgame::start_played_game(g_game, kActivePartySlots - 1)) return false;
  g_copies = g_game.root + "/copies";
  if (makedir(g_copies) != 0) return false;
  return map_layer_count() == 8 && map_size().x == 250 && map_size().y == 250;
}

void ours_enter_map(benchmark::State& state) {
  for (auto _ : state) {
    current_map() = 0;
    enter_map(false, false);
    clear_trigger_queue();
  }
  if (map_layer_count() != 8) state.SkipWithError("map 0 lost its layers");
}

void ours_enter_map_under_editor(benchmark::State& state) {
  program_paths().editor_mode = true;
  ours_enter_map(state);
  program_paths().editor_mode = false;
}

void peer_enter_map_lumps(benchmark::State& state) {
  std::vector<TileMap> layers;
  TileMap pass, foes;
  ZoneMap zones;
  NPCDefinitionPool definitions;
  NPCInstances instances(kMapNPCInstances);
  MapDoors doors;
  for (auto _ : state) {
    LoadTilemaps(layers, maplumpname(0, "t"));
    load_tilemap_file(pass, maplumpname(0, "p"));
    load_tilemap_file(foes, maplumpname(0, "e"));
    LoadZoneMap(zones, maplumpname(0, "z"));
    LOADNPCD(maplumpname(0, "n"), definitions);
    LOAD_NPC_INSTANCES(maplumpname(0, "l"), instances);
    load_doors(game_lump("dox"), doors, 0);
    benchmark::DoNotOptimize(layers.data());
  }
  if (layers.size() != 8) state.SkipWithError("the lumps' loader did not read 8 layers");
}

void ours_map_state_roundtrip(benchmark::State& state) {
  for (auto _ : state) {
    save_map_state(0, kMapBitsAll, "map");
    load_map_state(0, kMapBitsAll, "map", false);
  }
  if (map_layer_count() != 8) state.SkipWithError("the state files did not give the layers back");
}

void peer_map_state_roundtrip_cp_sync(benchmark::State& state) {
  save_map_state(0, kMapBitsAll, "map");
  close_lazyclosed_files();
  std::vector<std::string> cp = {"cp"}, sync = {"sync"};
  for (const char* suffix : kStateSuffixes) {
    const std::string file = mapstatetemp(0, "map") + suffix;
    cp.push_back(file);
    sync.push_back(g_copies + "/" + std::filesystem::path(file).filename().string());
  }
  cp.push_back(g_copies);
  for (auto _ : state)
    if (!run_peer_tool(cp) || !run_peer_tool(sync)) {
      state.SkipWithError("cp or sync did not run");
      break;
    }
}

// Each pair's names differ only in their prefix (and the peer's label), as
// the ratio reporter pairs them.
BENCHMARK(ours_enter_map)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_enter_map_lumps)->Name("peer_enter_map/lumps")->Unit(benchmark::kMillisecond);
BENCHMARK(ours_enter_map_under_editor)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_enter_map_lumps)->Name("peer_enter_map_under_editor/lumps")->Unit(benchmark::kMillisecond);
BENCHMARK(ours_map_state_roundtrip)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_map_state_roundtrip_cp_sync)->Name("peer_map_state_roundtrip/cp_sync")->Unit(benchmark::kMillisecond);

void stop_game() {
  reset_game_floor_state();
  close_lazyclosed_files();
}

}  // namespace

int main(int argc, char** argv) {
  return builtgame::run_pairs_on_game(argc, argv, g_game, "map_load_bench", kGameOptions, start_game,
                                      "map 0 of the test game did not load as 8 layers of 250 by 250", stop_game);
}
