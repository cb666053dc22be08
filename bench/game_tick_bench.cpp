// One empty tick of play (no map, nothing moving) against the 16.7 ms a tick
// has at 60 frames a second, with presenting counted apart:
//   empty_tick: the player (MVL_PLAYER_PROGRAM, headless, -runfast, bitsets
//     11 and 12 going straight into play) running 10,001 frames of the tick
//     loop less the same run of 1 frame, over 10,000. Running fast, the
//     player presents only as often as its frame rate cap lets it and skips
//     the other presents, so a few in the 10,000 ticks are presented;
//   present: what one of those costs, a present of the 320x200 page by the
//     fb backend on its in-memory screen at the zoom the player ran at.
// The peer of both is the frame's budget itself, so each ratio is the share
// of the budget spent.
// Skipped, with a line saying so, while the program does not play a game.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/draw/surface.h"
#include "graphics/pages/backendprocs.h"
#include "peer_tool.h"
#include "platform/fb/fbmem.h"
#include "platform/fb/fbruntime.h"
#include "platform/fb/gfx_fb.h"
#include "player_program.h"
#include "ratio_reporter.h"

namespace {

constexpr int kTicks = 10000;
constexpr double kFrameBudget = 1.0 / 60;

playerbench::Game g_game;
std::int32_t g_zoom = 2;

// Wall seconds of a headless -runfast run of the given frames, -1 when it
// failed; the run's zoom is kept for the present.
double run_frames(int frames) {
  const auto start = std::chrono::steady_clock::now();
  auto dump = playerbench::play(g_game, {"-runfast", "-endafter", std::to_string(frames)});
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  if (dump.find("frames") == dump.end()) return -1;
  if (auto it = dump.find("zoom"); it != dump.end() && std::atoi(it->second.c_str()) > 0)
    g_zoom = std::atoi(it->second.c_str());
  return spent.count();
}

// The fb backend on the in-memory screen, as the headless player has it.
struct FbScreen {
  BackendProcs procs = default_backend_procs();
  Surface* surf = nullptr;
  BackendPalette* pal = nullptr;
  bool up = false;
  explicit FbScreen(std::int32_t zoom) {
    fbmem_reset();
    fb_set_library(&fb_memory_library());
    gfx_fb_reset_state();
    gfx_fb_setprocptrs(procs);
    procs.gfx_setoption("zoom", std::to_string(zoom).c_str());
    char info[512] = {};
    up = procs.gfx_init(backend_terminate_callback, "", info, 511) != 0;
    gfx_surfaceCreate(320, 200, SF_8bit, 2, &surf);
    RGBcolor colours[256];
    for (int i = 0; i < 256; ++i)
      colours[i] = RGBcolor{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                            static_cast<std::uint8_t>(255 - i), 255};
    gfx_paletteFromRGB(colours, &pal);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) surf->pixels[y * surf->pitch + x] = static_cast<std::uint8_t>(x ^ y);
  }
  ~FbScreen() {
    if (up) procs.gfx_close();
    gfx_paletteDestroy(&pal);
    gfx_surfaceDestroy(&surf);
    gfx_fb_reset_state();
  }
};

void ours_present(benchmark::State& state) {
  FbScreen screen(g_zoom);
  if (!screen.up) {
    state.SkipWithError("the fb backend did not start on the in-memory screen");
    return;
  }
  screen.procs.gfx_present(screen.surf, screen.pal);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    screen.procs.gfx_present(screen.surf, screen.pal);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count());
  }
}

void ours_empty_tick(benchmark::State& state) {
  for (auto _ : state) {
    const double many = run_frames(kTicks + 1), one = run_frames(1);
    if (many < 0 || one < 0) {
      state.SkipWithError("the player did not play");
      break;
    }
    // Two runs a round: the noise of a start-up can make a round's difference
    // nothing.
    const double tick = (many - one) / kTicks;
    state.SetIterationTime(tick > 0 ? tick : 1e-9);
  }
}

// The budget as a peer: an iteration of exactly one frame's time.
void peer_frame_budget(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kFrameBudget);
}

// Each pair's names differ only in their prefix, as the ratio reporter pairs
// them; the tick first, which learns the zoom the present uses.
BENCHMARK(ours_empty_tick)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);
BENCHMARK(peer_frame_budget)->Name("peer_empty_tick")->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);
BENCHMARK(ours_present)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(peer_frame_budget)->Name("peer_present")->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  if (!playerbench::build(g_game, "tickbench", {"--bitset", "11", "--bitset", "12", "--newgame", "none"})) {
    std::fprintf(stderr, "game_tick_bench: couldn't build the test game\n");
    playerbench::remove(g_game);
    return 1;
  }
  if (run_frames(1) < 0) {
    std::fprintf(stderr, "game_tick_bench: the player did not play the test game headless\n");
    playerbench::remove(g_game);
    return 1;
  }
  run_ratio_benchmarks(argc, argv);
  playerbench::remove(g_game);
  return 0;
}
