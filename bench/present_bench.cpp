// One present of a 320x200 8-bit page through our SDL backend at zoom 2,
// against the backend at zoom 1 with sdl12-compat scaling the window itself
// (SDL12COMPAT_WINDOW_SCALING=2, with its own default filter). Each case
// presents the same page with the same palette again and again, as a game's
// screen mostly is: on a 32-bit screen, on an 8-bit screen, and smoothed.
// The routes: SDL's dummy driver, and an X display (scripts/run_benchmarks.sh
// starts one with xvfb-run) with SDL's OpenGL renderer and with its software
// renderer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "graphics/draw/surface.h"
#include "graphics/pages/backendprocs.h"
#include "platform/sdl/gfx_sdl.h"
#include "ratio_reporter.h"

namespace {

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

enum class Screen { rgb, eight, smooth };
enum class Route { dummy, x11_gl, x11_software };

// Why the route cannot run here, "" when it can.
std::string choose_route(Route route) {
  unsetenv("SDL_RENDER_DRIVER");
  if (route == Route::dummy) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return "";
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display)
    return "no X display (scripts/run_benchmarks.sh runs this program under xvfb-run when Xvfb is installed)";
  unsetenv("SDL_VIDEODRIVER");
  setenv("SDL_RENDER_DRIVER", route == Route::x11_gl ? "opengl" : "software", 1);
  return "";
}

std::string start_sdl(std::int32_t zoom, bool sdl_scales, Screen screen, Route route) {
  if (std::string why = choose_route(route); !why.empty()) return why;
  if (sdl_scales)
    setenv("SDL12COMPAT_WINDOW_SCALING", "2", 1);
  else
    unsetenv("SDL12COMPAT_WINDOW_SCALING");
  gfx_sdl_reset_state();
  g_sdl = default_backend_procs();
  gfx_sdl_setprocptrs(g_sdl);
  g_sdl.gfx_setoption("zoom", std::to_string(zoom).c_str());
  if (screen == Screen::smooth) g_sdl.gfx_setoption("smooth", "1");
  // SDL 2's X11 driver, started and stopped again and again with the OpenGL
  // renderer, now and then finds no display for a start.
  char info[512] = {};
  for (int attempt = 0; attempt < 5; ++attempt)
    if (g_sdl.gfx_init(backend_terminate_callback, "", info, 511) != 0) return "";
  return std::string("the SDL backend did not start: ") + info;
}

void run(benchmark::State& state, std::int32_t zoom, bool sdl_scales, Screen screen, Route route) {
  if (const std::string why = start_sdl(zoom, sdl_scales, screen, route); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  Page page;
  g_sdl.gfx_present(page.surf, page.pal);  // sets the mode for the page
  if (screen == Screen::eight && (gfx_sdl_setvideomode(8, true) != 1 || gfx_sdl_screen_bpp() != 8)) {
    state.SkipWithError("no 8-bit screen");
    g_sdl.gfx_close();
    return;
  }
  for (auto _ : state) g_sdl.gfx_present(page.surf, page.pal);
  g_sdl.gfx_close();
}

void ours_present(benchmark::State& state) { run(state, 2, false, Screen::rgb, Route::dummy); }
void peer_present(benchmark::State& state) { run(state, 1, true, Screen::rgb, Route::dummy); }
void ours_present_screen8(benchmark::State& state) { run(state, 2, false, Screen::eight, Route::dummy); }
void peer_present_screen8(benchmark::State& state) { run(state, 1, true, Screen::eight, Route::dummy); }
void ours_present_smooth(benchmark::State& state) { run(state, 2, false, Screen::smooth, Route::dummy); }
void peer_present_smooth(benchmark::State& state) { run(state, 1, true, Screen::rgb, Route::dummy); }
void ours_present_x11gl(benchmark::State& state) { run(state, 2, false, Screen::rgb, Route::x11_gl); }
void peer_present_x11gl(benchmark::State& state) { run(state, 1, true, Screen::rgb, Route::x11_gl); }
void ours_present_x11gl_screen8(benchmark::State& state) { run(state, 2, false, Screen::eight, Route::x11_gl); }
void peer_present_x11gl_screen8(benchmark::State& state) { run(state, 1, true, Screen::eight, Route::x11_gl); }
void ours_present_x11soft(benchmark::State& state) { run(state, 2, false, Screen::rgb, Route::x11_software); }
void peer_present_x11soft(benchmark::State& state) { run(state, 1, true, Screen::rgb, Route::x11_software); }
void ours_present_x11soft_screen8(benchmark::State& state) {
  run(state, 2, false, Screen::eight, Route::x11_software);
}
void peer_present_x11soft_screen8(benchmark::State& state) {
  run(state, 1, true, Screen::eight, Route::x11_software);
}

BENCHMARK(ours_present)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_present)->Unit(benchmark::kMicrosecond);
BENCHMARK(ours_present_screen8)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_present_screen8)->Unit(benchmark::kMicrosecond);
BENCHMARK(ours_present_smooth)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_present_smooth)->Unit(benchmark::kMicrosecond);
BENCHMARK(ours_present_x11gl)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_present_x11gl)->Unit(benchmark::kMicrosecond);
BENCHMARK(ours_present_x11gl_screen8)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_present_x11gl_screen8)->Unit(benchmark::kMicrosecond);
BENCHMARK(ours_present_x11soft)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_present_x11soft)->Unit(benchmark::kMicrosecond);
BENCHMARK(ours_present_x11soft_screen8)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_present_x11soft_screen8)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return run_ratio_benchmarks(argc, argv); }
