// Loading a built game's bookkeeping: its general data, record sizes, fix
// bits and all 256 master palettes with their UI colours, against `cat` of
// the same lumps to /dev/null in the same run. Prints
// "ratio gamedata_load/cat <x>" (best of the iterations of each, wall-clock).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "gamedata/general.h"
#include "gamedata/masterpal.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/uicolors.h"
#include "peer_tool.h"

namespace {

std::string g_root;
std::string g_game;
const char* const kLumps[] = {"demo.gen", "binsize.bin", "fixbits.bin", "palettes.bin", "uicolors.bin",
                              "general.reld"};
double g_best_ours = std::numeric_limits<double>::infinity();
double g_best_peer = std::numeric_limits<double>::infinity();


bool make_game() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/gamedatabench.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return false;
  g_root = name.data();
  g_game = g_root + "/demo.rpgdir";
  return run_peer_tool({"python3", MVL_SOURCE_DIR "/tests/gamedata/testgame.py", "build", g_game, "--records", "256"});
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
    g_best_ours = std::min(g_best_ours, seconds_since(start));
  }
  if (gen()[79] != 255) state.SkipWithError("the built game does not have 256 master palettes");
}

void BM_cat(benchmark::State& state) {
  std::vector<std::string> args = {"cat"};
  for (const char* lump : kLumps) args.push_back(g_game + "/" + lump);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!run_peer_tool(args)) {
      state.SkipWithError("cat did not run");
      break;
    }
    g_best_peer = std::min(g_best_peer, seconds_since(start));
  }
}

BENCHMARK(BM_load)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_cat)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
  if (!make_game()) {
    std::fprintf(stderr, "gamedata_bench: couldn't build the test game\n");
    return 1;
  }
  game_session().working_folder = g_game;
  game_session().archinym = "demo";
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  close_general_reld();
  close_lazyclosed_files();
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
  if (g_best_ours < std::numeric_limits<double>::infinity() && g_best_peer < std::numeric_limits<double>::infinity()) {
    std::printf("ratio gamedata_load/cat %.3f\n", g_best_ours / g_best_peer);
  }
  return 0;
}
