// Loading a built game's bookkeeping: its general data, record sizes, fix
// bits and all 256 master palettes with their UI colours, against `cat` of
// the same lumps to /dev/null in the same run. Prints
// "ratio gamedata_load/cat <x>" (best of the iterations of each, wall-clock).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "built_game.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "gamedata/general.h"
#include "gamedata/masterpal.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/draw/uicolors.h"

namespace {

builtgame::Game g_game;
const std::vector<std::string> kLumps = {"demo.gen", "binsize.bin", "fixbits.bin", "palettes.bin", "uicolors.bin",
                                         "general.reld"};

void load_game() {
  clear_binsize_cache();
  clear_fixbits_cache();
  close_general_reld();
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
  for (int k = 0; k < kBinsizeKinds; k++) benchmark::DoNotOptimize(GETBINSIZE(k));
  for (int b = 0; b <= sizefixbits; b++) benchmark::DoNotOptimize(GETFIXBIT(b));
  for (int p = 0; p <= gen()[79]; p++) load_palette_and_uicolors(p);
  benchmark::DoNotOptimize(uilook_at(1));
}

void BM_load(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    load_game();
    g_game.best_ours = std::min(g_game.best_ours, builtgame::seconds_since(start));
  }
  if (gen()[79] != 255) state.SkipWithError("the built game does not have 256 master palettes");
}

void BM_cat(benchmark::State& state) { builtgame::time_cat(state, g_game, kLumps); }

BENCHMARK(BM_load)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_cat)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
  if (!builtgame::build(g_game, "gamedatabench", {"--records", "256"})) {
    std::fprintf(stderr, "gamedata_bench: couldn't build the test game\n");
    return 1;
  }
  game_session().working_folder = g_game.folder;
  game_session().archinym = "demo";
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  close_general_reld();
  close_lazyclosed_files();
  builtgame::finish(g_game, "gamedata_load/cat");
  return 0;
}
