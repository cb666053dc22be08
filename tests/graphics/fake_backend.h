// A fake backend operation table and a fake clock for the tests of the video
// pages, the tick timing, the fades, the window code and the library's
// start-up (header only: every test file is its own program).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "gfx_test_util.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/surface.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "kit/message_sink.h"

namespace fakegfx {

// The clock moves only when the code sleeps or a test advances it.
inline double now = 1000.0;
inline std::vector<std::int32_t> sleeps;
inline double clock_now() { return now; }
inline void clock_sleep(std::int32_t ms) {
  sleeps.push_back(ms);
  now += ms / 1000.0;
}

// One presented picture: its size, depth and pixels (8-bit: indices; 32-bit:
// the 0xAARRGGBB words).
struct Presented {
  std::int32_t w = 0, h = 0;
  bool is8 = true;
  std::vector<std::uint32_t> pixels;
  bool had_palette = false;
  std::uint32_t at(std::int32_t x, std::int32_t y) const { return pixels[std::size_t(y * w + x)]; }
};

struct Backend {
  std::vector<Presented> presents;
  std::vector<std::vector<RGBcolor>> setpals;
  std::vector<std::string> titles;
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> calls;  // names of the ungated queries, in order
  std::int32_t waitprocessing = 0;
  std::int32_t io_inits = 0;
  std::int32_t closes = 0;
  std::vector<std::int32_t> mouse_visibility;
  bool variable_resolution = true;
  bool resize_pending = false;
  XYPair resize_to;
  WindowState ws{WINDOWSTATE_SZ, -1, 0, 0, 0, XYPair{640, 400}, 2};
  bool has_window_state = true;
  std::vector<std::pair<XYPair, std::int32_t>> window_sizes;
  // Options the backend takes ("zoom", "zoomonly", ...).
  std::vector<std::string> accepts;
  float safe_zone = 0.0f;
  std::int32_t resizable_answer = -1;
  std::int32_t screen_w = 0, screen_h = 0;
  // Runs inside gfx_present, while the gate is held.
  std::function<void()> on_present;
};
inline Backend backend;

inline void present(Surface* s, BackendPalette* pal) {
  Presented p;
  p.w = s->width;
  p.h = s->height;
  p.is8 = s->format == SF_8bit;
  p.had_palette = pal != nullptr;
  for (std::int32_t y = 0; y < s->height; y++)
    for (std::int32_t x = 0; x < s->width; x++)
      p.pixels.push_back(p.is8 ? s->pixels[y * s->pitch + x] : rgb_value(s->pixels32()[y * s->pitch + x]));
  backend.presents.push_back(std::move(p));
  if (backend.on_present) backend.on_present();
}

inline void fill_table() {
  BackendProcs p = default_backend_procs();
  p.gfx_present = [](Surface* s, BackendPalette* pal) -> std::int32_t {
    present(s, pal);
    return 0;
  };
  p.gfx_setpal = [](const RGBcolor* pal) { backend.setpals.emplace_back(pal, pal + 256); };
  p.gfx_windowtitle = [](const char* t) { backend.titles.push_back(t); };
  p.gfx_close = [] { backend.closes++; };
  p.io_init = [] { backend.io_inits++; };
  p.io_setmousevisibility = [](std::int32_t v) { backend.mouse_visibility.push_back(v); };
  p.io_waitprocessing = [] {
    backend.waitprocessing++;
    backend.calls.push_back("io_waitprocessing");
  };
  p.io_pollkeyevents = [] { backend.calls.push_back("io_pollkeyevents"); };
  p.gfx_supports_variable_resolution = []() -> std::int32_t {
    backend.calls.push_back("gfx_supports_variable_resolution");
    return backend.variable_resolution ? -1 : 0;
  };
  p.gfx_get_resize = [](XYPair* ret) -> std::int32_t {
    backend.calls.push_back("gfx_get_resize");
    if (!backend.resize_pending) return 0;
    backend.resize_pending = false;
    *ret = backend.resize_to;
    return -1;
  };
  p.gfx_set_resizable = [](std::int32_t, std::int32_t, std::int32_t) -> std::int32_t {
    backend.calls.push_back("gfx_set_resizable");
    return backend.resizable_answer;
  };
  p.gfx_getwindowstate = []() -> WindowState* {
    backend.calls.push_back("gfx_getwindowstate");
    return backend.has_window_state ? &backend.ws : nullptr;
  };
  p.gfx_setoption = [](const char* opt, const char* arg) -> std::int32_t {
    backend.calls.push_back("gfx_setoption");
    backend.options.emplace_back(opt, arg);
    for (const std::string& a : backend.accepts)
      if (a == opt) return 2;
    return 0;
  };
  p.gfx_get_screen_size = [](std::int32_t* w, std::int32_t* h) {
    backend.calls.push_back("gfx_get_screen_size");
    *w = backend.screen_w;
    *h = backend.screen_h;
  };
  p.gfx_get_safe_zone_margin = []() -> float {
    backend.calls.push_back("gfx_get_safe_zone_margin");
    return backend.safe_zone;
  };
  p.gfx_set_safe_zone_margin = [](float m) {
    backend.calls.push_back("gfx_set_safe_zone_margin");
    backend.safe_zone = m;
  };
  install_backend_procs(p);
}

// Replaces one slot of the installed table.
template <class F>
void set_slot(F BackendProcs::*slot, std::type_identity_t<F> fn) {
  BackendProcs p = installed_backend_procs();
  p.*slot = fn;
  install_backend_procs(p);
}

inline void reset_all() {
  gfxtest::reset_through_graphics();
  backend = Backend{};
  sleeps.clear();
  now = 1000.0;
}

// Every test starts with the fake table and clock, no pages, and the
// library's state at its defaults; messages go to the sink.
class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all();
    fill_table();
    set_tick_clock({clock_now, clock_sleep});
    for (int i = 0; i < 256; i++)
      library_master_palette()[i] = RGBcolor{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 255};
    rebuild_palette_lookup();
  }
  void TearDown() override { reset_all(); }
  // Pages 0-3 at 320x200 8-bit, as the library's preparation makes them.
  void make_start_pages() {
    for (int i = 0; i < 4; i++) {
      Frame* f = frame_new(320, 200, 1, true);
      register_page(f);
      frame_unload(&f);
    }
  }
  testkit::MessageSinkScope sink;
};

}  // namespace fakegfx
