// Start-up of the player (MVL_PLAYER_PROGRAM, headless) on the builder's
// game of 100 maps, to the first frame of the game itself (bitsets 11 and 12
// leave the title screen out): the time is the one the program writes in its
// state dump, from the start of its log to that frame, so it holds reading
// the command line, unlumping the archive, loading the game's data and
// the first tick. It runs with -runfast: the fades on the way in (half a
// second each) are waits, not work, and would be most of the figure. Against what the unlumping alone costs:
//   startup_unlump: the project's lump walker unlumping the same archive
//     here;
//   startup_cp_r: `cp -r` of the same lumps as a folder (a whole process).
// Each run works in a fresh folder, made and removed outside the timing.
// Skipped, with a line saying so, while the program does not play a game.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "peer_tool.h"
#include "player_program.h"
#include "ratio_reporter.h"
#include "storage/lumps.h"

namespace {

playerbench::Game g_game;
int g_run = 0;

const std::vector<std::string> kFirstGameFrame = {"-runfast", "-endafter", "1"};

std::string fresh_target() { return g_game.root + "/out" + std::to_string(++g_run); }

void remove_target(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

// Seconds from the log's start to the first game frame, or -1.
double first_game_frame() {
  auto dump = playerbench::play(g_game, kFirstGameFrame);
  auto it = dump.find("first_game_frame_time");
  return it == dump.end() ? -1 : std::atof(it->second.c_str());
}

void ours_startup(benchmark::State& state) {
  for (auto _ : state) {
    const double seconds = first_game_frame();
    if (seconds < 0) {
      state.SkipWithError("the player did not reach a game frame");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

// The peers time themselves, as ours does, so that each pair's names differ
// only in their prefix (the ratio reporter pairs them so).
template <typename Unlump>
void time_unlump(benchmark::State& state, bool make_folder, Unlump&& unlump_into) {
  for (auto _ : state) {
    std::string target = fresh_target();
    if (make_folder) ::mkdir(target.c_str(), 0700);
    const auto start = std::chrono::steady_clock::now();
    const bool done = unlump_into(target);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    remove_target(target);
    if (!done) {
      state.SkipWithError("unlumping or copying failed");
      break;
    }
    state.SetIterationTime(spent.count());
  }
}

void peer_unlump(benchmark::State& state) {
  time_unlump(state, true, [](const std::string& target) { return unlump(g_game.rpg, target, false, false); });
}

void peer_cp_r(benchmark::State& state) {
  time_unlump(state, false,
              [](const std::string& target) { return run_peer_tool({"cp", "-r", g_game.folder, target}); });
}

BENCHMARK(ours_startup)->Name("ours_startup_unlump")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(peer_unlump)->Name("peer_startup_unlump")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(ours_startup)->Name("ours_startup_cp_r")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(peer_cp_r)->Name("peer_startup_cp_r")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!playerbench::build(g_game, "startupbench", {"--maps", "100", "--bitset", "11", "--bitset", "12"})) {
    std::fprintf(stderr, "player_startup_bench: couldn't build the test game\n");
    playerbench::remove(g_game);
    return 1;
  }
  if (first_game_frame() < 0) {
    std::fprintf(stderr, "player_startup_bench: the player did not play the test game headless\n");
    playerbench::remove(g_game);
    return 1;
  }
  run_ratio_benchmarks(argc, argv);
  playerbench::remove(g_game);
  return 0;
}
