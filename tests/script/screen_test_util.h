// The script fixture with a screen under it: the fake backend's table and
// clock, its scripted input, and two 320x200 8-bit pages (header only:
// every test file is its own program).
#pragma once

#include "graphics/draw/frame.h"
#include "graphics/fake_backend.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input_fixture.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "script/run_test_util.h"

namespace scripttest {

struct ScreenScope : RunScope {
  ScreenScope() {
    fakegfx::backend = fakegfx::Backend{};
    fakegfx::fill_table();
    set_tick_clock({fakegfx::clock_now, fakegfx::clock_sleep});
    fakeinput::dev = fakeinput::Devices{};
    fakeinput::fill_input_slots();
    install_input_hooks();
    for (int i = 0; i < 2; i++) {
      ::Frame* f = frame_new(320, 200, 1, true);
      register_page(f);
      frame_unload(&f);
    }
  }
  ~ScreenScope() {
    fakegfx::backend = fakegfx::Backend{};
    fakeinput::dev = fakeinput::Devices{};
  }
};

}  // namespace scripttest
