// One present of a 320x200 8-bit page on SDL's dummy driver: through our
// SDL backend enlarging it to 640x400 itself (zoom 2), against the backend
// at zoom 1 with sdl12-compat scaling the window itself
// (SDL12COMPAT_WINDOW_SCALING=2). Prints "ratio present/sdl-scaled <x>"
// (best wall-clock time of one present each, which a busy machine disturbs
// least) after both best times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/draw/surface.h"
#include "graphics/pages/backendprocs.h"
#include "platform/sdl/gfx_sdl.h"

namespace {

struct Timing {
  double best = 1e30;
  std::int64_t presents = 0;
};
Timing g_ours, g_sdl_scaled;
// The SDL backend's table, called as the library calls it.
BackendProcs g_sdl{};

// A page and its palette, drawn once.
struct Page {
  Surface* surf = nullptr;
  BackendPalette* pal = nullptr;
  Page() {
    gfx_surfaceCreate(320, 200, SF_8bit, 2, &surf);
    RGBcolor colours[256];
    for (int i = 0; i < 256; ++i)
      colours[i] = RGBcolor{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                            static_cast<std::uint8_t>(255 - i), 255};
    gfx_paletteFromRGB(colours, &pal);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) surf->pixels[y * surf->pitch + x] = static_cast<std::uint8_t>(x ^ y);
  }
  ~Page() {
    gfx_paletteDestroy(&pal);
    gfx_surfaceDestroy(&surf);
  }
};

bool start_sdl(std::int32_t zoom, bool sdl_scales) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (sdl_scales)
    setenv("SDL12COMPAT_WINDOW_SCALING", "2", 1);
  else
    unsetenv("SDL12COMPAT_WINDOW_SCALING");
  gfx_sdl_reset_state();
  g_sdl = default_backend_procs();
  gfx_sdl_setprocptrs(g_sdl);
  g_sdl.gfx_setoption("zoom", std::to_string(zoom).c_str());
  char info[512] = {};
  return g_sdl.gfx_init(backend_terminate_callback, "", info, 511) != 0;
}

void run(benchmark::State& state, std::int32_t zoom, bool sdl_scales, Timing& timing) {
  if (!start_sdl(zoom, sdl_scales)) {
    state.SkipWithError("the SDL backend did not start");
    return;
  }
  Page page;
  g_sdl.gfx_present(page.surf, page.pal);  // sets the mode for the page
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    g_sdl.gfx_present(page.surf, page.pal);
    timing.best = std::min(timing.best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ++timing.presents;
  }
  g_sdl.gfx_close();
}

void BM_present_zoom2(benchmark::State& state) { run(state, 2, false, g_ours); }
void BM_present_sdl_scaled(benchmark::State& state) { run(state, 1, true, g_sdl_scaled); }

BENCHMARK(BM_present_zoom2)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_present_sdl_scaled)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_ours.presents && g_sdl_scaled.presents) {
    std::printf("best present: ours %.1f us, sdl-scaled %.1f us\n", g_ours.best * 1e6, g_sdl_scaled.best * 1e6);
    std::printf("ratio present/sdl-scaled %.3f\n", g_ours.best / g_sdl_scaled.best);
  }
  return 0;
}
