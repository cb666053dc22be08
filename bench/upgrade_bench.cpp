// The upgrade of built games against copying their folder: a version-0 game
// of 50 maps brought up to date (goal at most 10 times `cp -r` of its folder
// and `sync`), and a current game passing through (goal at most once that
// copy): upgrade_v0 and upgrade_current. Also upgrade_sprites, the full
// upgrade of a game whose nine old sprite lumps hold 256 sets each and whose
// backdrops are 32 old pages, all turned into graphics documents, against
// the same copy of its folder. Each upgrade works on a fresh copy, made (and
// the game's general data read) outside its timing. The peers are whole
// processes: the <case>_process pairs start this program afresh for each
// upgrade (its general data read inside the timing there). The first run of
// each is printed beside the warm figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "built_game.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "gamedata/gamefolder.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/upgrade.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritetypes.h"
#include "peer_tool.h"
#include "ratio_reporter.h"

namespace {

builtgame::Game g_old, g_current, g_sprites;

std::string work_folder(const builtgame::Game& game) { return game.root + "/work"; }

void fresh_copy(const builtgame::Game& game) {
  close_lazyclosed_files();
  std::error_code ec;
  std::filesystem::remove_all(work_folder(game), ec);
  std::filesystem::copy(game.folder, work_folder(game), ec);
}

void prepare_upgrade(const std::string& folder, bool full) {
  reset_gamedata_state();
  install_sprite_cache_hooks();
  install_gamedata_hooks();
  if (full) upgrade_cmdline_option("full-upgrade");
  game_session().working_folder = folder;
  game_session().archinym = read_archinym(folder);
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
}

void time_upgrade(benchmark::State& state, const builtgame::Game& game, bool full = false) {
  for (auto _ : state) {
    state.PauseTiming();
    fresh_copy(game);
    prepare_upgrade(work_folder(game), full);
    state.ResumeTiming();
    upgrade(false);
  }
}

// The child: upgrades the game folder argv[2] once, with the temporary
// folder argv[3], fully when argv[4] is "full".
int upgrade_in_child(int argc, char** argv) {
  if (argc < 5) return 2;
  set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
  set_tmpdir_path(argv[3]);
  init_sprite_type_table();
  prepare_upgrade(argv[2], std::string(argv[4]) == "full");
  upgrade(false);
  close_lazyclosed_files();
  return 0;
}

void time_upgrade_process(benchmark::State& state, const builtgame::Game& game, bool full = false) {
  for (auto _ : state) {
    state.PauseTiming();
    fresh_copy(game);
    state.ResumeTiming();
    if (!run_own_process("upgrade", {work_folder(game), g_old.root + "/", full ? "full" : "plain"})) {
      state.SkipWithError("the upgrading child failed");
      break;
    }
  }
}

void time_copy(benchmark::State& state, const builtgame::Game& game) {
  std::string target = game.root + "/peer";
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    std::filesystem::remove_all(target, ec);
    state.ResumeTiming();
    if (!run_peer_tool({"cp", "-r", game.folder, target}) || !run_peer_tool({"sync"})) {
      state.SkipWithError("cp or sync did not run");
      break;
    }
  }
}

void ours_upgrade_v0(benchmark::State& state) { time_upgrade(state, g_old); }
void peer_upgrade_v0(benchmark::State& state) { time_copy(state, g_old); }
void ours_upgrade_current(benchmark::State& state) { time_upgrade(state, g_current); }
void peer_upgrade_current(benchmark::State& state) { time_copy(state, g_current); }
void ours_upgrade_sprites(benchmark::State& state) { time_upgrade(state, g_sprites, true); }
void peer_upgrade_sprites(benchmark::State& state) { time_copy(state, g_sprites); }
void ours_upgrade_v0_process(benchmark::State& state) { time_upgrade_process(state, g_old); }
void ours_upgrade_current_process(benchmark::State& state) { time_upgrade_process(state, g_current); }
void ours_upgrade_sprites_process(benchmark::State& state) { time_upgrade_process(state, g_sprites, true); }

// An upgrade's safe writes wait on the disk, as `sync` does, so both sides
// count real time.
BENCHMARK(ours_upgrade_v0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_upgrade_v0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_upgrade_current)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_upgrade_current)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_upgrade_sprites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_upgrade_sprites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_upgrade_v0_process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_upgrade_v0)->Name("peer_upgrade_v0_process")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_upgrade_current_process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_upgrade_current)->Name("peer_upgrade_current_process")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_upgrade_sprites_process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_upgrade_sprites)->Name("peer_upgrade_sprites_process")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (bench_child(argc, argv)) return upgrade_in_child(argc, argv);
  set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
  if (!builtgame::build(g_old, "upgradebench", {"--version", "0", "--maps", "50", "--binsize", "legacy", "--fixbits",
                                                "none", "--old-pal", "used", "--dor"}) ||
      !builtgame::build(g_current, "upgradebench", {"--maps", "50"}) ||
      !builtgame::build(g_sprites, "upgradebench", {"--pt", "256", "--mxs", "32"})) {
    std::fprintf(stderr, "upgrade_bench: couldn't build the test games\n");
    return 1;
  }
  set_tmpdir_path(g_old.root + "/");
  init_sprite_type_table();
  run_ratio_benchmarks(argc, argv);
  close_lazyclosed_files();
  for (const builtgame::Game* game : {&g_old, &g_current, &g_sprites}) builtgame::remove(*game);
  return 0;
}
