// The world's floor over the graphics library started on the fb backend
// with the in-memory framebuffer (header only): every floor the screen
// uses back at its start, a clock that moves only when the code sleeps,
// and the messages in a sink.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/display.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "gamedata/session.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/timing.h"
#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"
#include "platform/fb/fbmem.h"
#include "platform/fb/fbruntime.h"
#include "platform/fb/gfx_fb.h"
#include "platform/platform.h"
#include "script/plotstrings.h"
#include "slices/slice.h"

namespace fbscreen {

inline double now = 1000.0;
inline double clock_now() { return now; }
inline void clock_sleep(std::int32_t ms) { now += ms / 1000.0; }

inline void reset_floors() {
  reset_game_screen_state();
  reset_display_state();
  reset_game_floor_state();
  reset_plotstrings();
  reset_slices_state();
  reset_gamedata_state();
  reset_platform_library();
  gfxtest::reset_through_graphics();
}

class FbScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_floors();
    now = 1000.0;
    set_tick_clock({clock_now, clock_sleep});
    fb_set_library(&fb_memory_library());
    BackendSelection selection;
    selection.init_preferred_gfx_backend = [] {
      BackendProcs procs = default_backend_procs();
      gfx_fb_setprocptrs(procs);
      install_backend_procs(procs);
      char info[512] = {};
      ASSERT_NE(procs.gfx_init(backend_terminate_callback, "icon", info, 511), 0);
      note_current_backend("fb", false);
    };
    set_backend_selection(selection);
    init_graphics();
    init_slices();
  }
  void TearDown() override {
    close_gfx_library();
    reset_floors();
  }
  testkit::MessageSinkScope sink;
};

}  // namespace fbscreen
