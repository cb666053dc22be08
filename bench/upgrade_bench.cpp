// The upgrade of built games against copying their folder: a version-0 game
// of 50 maps brought up to date (goal at most 10 times `cp -r` of its folder
// and `sync`), and a current game passing through (goal at most once that
// copy). Each upgrade works on a fresh copy made outside its timing.
// Prints "ratio upgrade_v0/cp <x>" and "ratio upgrade_current/cp <x>".
// Also the full upgrade of a game whose nine old sprite lumps hold 256 sets
// each and whose backdrops are 32 old pages, all turned into graphics
// documents: "ratio upgrade_sprites/cp <x>".
#include <benchmark/benchmark.h>

#include <chrono>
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

namespace {

builtgame::Game g_old, g_current, g_sprites;

std::string work_folder(const builtgame::Game& game) { return game.root + "/work"; }

void fresh_copy(const builtgame::Game& game) {
  close_lazyclosed_files();
  std::error_code ec;
  std::filesystem::remove_all(work_folder(game), ec);
  std::filesystem::copy(game.folder, work_folder(game), ec);
}

void upgrade_copy(builtgame::Game& game, bool full) {
  reset_gamedata_state();
  install_sprite_cache_hooks();
  install_gamedata_hooks();
  if (full) upgrade_cmdline_option("full-upgrade");
  game_session().working_folder = work_folder(game);
  game_session().archinym = read_archinym(work_folder(game));
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
  auto start = std::chrono::steady_clock::now();
  upgrade(false);
  game.best_ours = std::min(game.best_ours, builtgame::seconds_since(start));
}

void time_upgrade(benchmark::State& state, builtgame::Game& game, bool full = false) {
  for (auto _ : state) {
    state.PauseTiming();
    fresh_copy(game);
    state.ResumeTiming();
    upgrade_copy(game, full);
  }
}

void time_copy(benchmark::State& state, builtgame::Game& game) {
  std::string target = game.root + "/peer";
  for (auto _ : state) {
    std::error_code ec;
    std::filesystem::remove_all(target, ec);
    auto start = std::chrono::steady_clock::now();
    if (!run_peer_tool({"cp", "-r", game.folder, target}) || !run_peer_tool({"sync"})) {
      state.SkipWithError("cp or sync did not run");
      break;
    }
    game.best_peer = std::min(game.best_peer, builtgame::seconds_since(start));
  }
}

void BM_upgrade_v0(benchmark::State& state) { time_upgrade(state, g_old); }
void BM_copy_v0(benchmark::State& state) { time_copy(state, g_old); }
void BM_upgrade_current(benchmark::State& state) { time_upgrade(state, g_current); }
void BM_copy_current(benchmark::State& state) { time_copy(state, g_current); }
void BM_upgrade_sprites(benchmark::State& state) { time_upgrade(state, g_sprites, true); }
void BM_copy_sprites(benchmark::State& state) { time_copy(state, g_sprites); }

BENCHMARK(BM_upgrade_v0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_copy_v0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_upgrade_current)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_copy_current)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_upgrade_sprites)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_copy_sprites)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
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
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  close_lazyclosed_files();
  builtgame::finish(g_old, "upgrade_v0/cp");
  builtgame::finish(g_current, "upgrade_current/cp");
  builtgame::finish(g_sprites, "upgrade_sprites/cp");
  return 0;
}
