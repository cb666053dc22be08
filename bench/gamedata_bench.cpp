// Loading a built game's bookkeeping: its general data, record sizes, fix
// bits and all 256 master palettes with their UI colours.
//   gamedata_load: in this process, against `cat` of the same lumps to
//     /dev/null and against reading their bytes here (open, read, close);
//   gamedata_load_process: this program started afresh to load the game
//     once, against the same `cat`: both sides whole processes.
// The first run of each in the process (the first load, whatever caches of
// this process are still empty) is printed beside the warm figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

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
#include "peer_tool.h"
#include "ratio_reporter.h"

namespace {

builtgame::Game g_game;
const std::vector<std::string> kLumps = {"demo.gen", "binsize.bin", "fixbits.bin", "palettes.bin", "uicolors.bin",
                                         "general.reld"};

// True when the game's 256 palettes were there to load.
bool load_game() {
  close_lazyclosed_files();
  clear_binsize_cache();
  clear_fixbits_cache();
  close_general_reld();
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
  for (int k = 0; k < kBinsizeKinds; k++) benchmark::DoNotOptimize(GETBINSIZE(k));
  for (int b = 0; b <= sizefixbits; b++) benchmark::DoNotOptimize(GETFIXBIT(b));
  for (int p = 0; p <= gen()[79]; p++) load_palette_and_uicolors(p);
  benchmark::DoNotOptimize(uilook_at(1));
  return gen()[79] == 255;
}

void use_game(const std::string& folder) {
  set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
  game_session().working_folder = folder;
  game_session().archinym = "demo";
}

void ours_gamedata_load(benchmark::State& state) {
  for (auto _ : state)
    if (!load_game()) state.SkipWithError("the built game does not have 256 master palettes");
}

void peer_gamedata_load_cat(benchmark::State& state) { builtgame::time_cat(state, g_game, kLumps); }

// The same bytes read in this process, each lump opened, read and closed.
void peer_gamedata_load_read(benchmark::State& state) {
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    for (const std::string& lump : kLumps) {
      int fd = ::open((g_game.folder + "/" + lump).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        state.SkipWithError("a lump is missing");
        break;
      }
      while (::read(fd, buffer.data(), buffer.size()) > 0) {
      }
      ::close(fd);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
}

// The child: loads the game in the folder argv[2] once.
int load_in_child(int argc, char** argv) {
  if (argc < 3) return 2;
  use_game(argv[2]);
  bool ok = load_game();
  close_general_reld();
  close_lazyclosed_files();
  return ok ? 0 : 1;
}

void ours_gamedata_load_process(benchmark::State& state) {
  for (auto _ : state)
    if (!run_own_process("load", {g_game.folder})) state.SkipWithError("the loading child failed");
}

// The peers' names carry the time option after their labels, so ours leaves
// it out (in this process its real and CPU times are alike).
BENCHMARK(ours_gamedata_load)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_gamedata_load_cat)->Name("peer_gamedata_load/cat")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_gamedata_load_read)->Name("peer_gamedata_load/read")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_gamedata_load_process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_gamedata_load_cat)->Name("peer_gamedata_load_process")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (bench_child(argc, argv)) return load_in_child(argc, argv);
  if (!builtgame::build(g_game, "gamedatabench", {"--records", "256"})) {
    std::fprintf(stderr, "gamedata_bench: couldn't build the test game\n");
    return 1;
  }
  use_game(g_game.folder);
  run_ratio_benchmarks(argc, argv);
  close_general_reld();
  close_lazyclosed_files();
  builtgame::remove(g_game);
  return 0;
}
