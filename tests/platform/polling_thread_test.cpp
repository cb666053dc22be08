// The input polling thread on the fb backend over the in-memory framebuffer
// library: short presses between two ticks reach the next SETKEYS. Also
// built under ThreadSanitizer (make tsan).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "kit/message_sink.h"
#include "platform/backend_test_util.h"
#include "platform/fb/fbmem.h"
#include "platform/fb/gfx_fb.h"

namespace {

void no_exit(std::int32_t) {}

class PollingThread : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_test::reset_through_platform();
    fb_set_library(&fb_memory_library());
    backend_test::install_backend(gfx_fb_setprocptrs);
    char info[512] = {};
    ASSERT_EQ(backend_test::table().gfx_init(backend_terminate_callback, "icon", info, 511), 1);
    GfxLibHooks h = gfxlib_hooks();
    h.exit_program = no_exit;
    set_gfxlib_hooks(h);
    install_input_hooks();
    note_current_backend("fb", true);
    allmodex_init_io();
    ASSERT_TRUE(polling_thread_running());
  }
  void TearDown() override {
    stop_polling_thread();
    backend_test::reset_through_platform();
  }
  // The in-memory library is shared with the polling thread, which reads it
  // under the graphics mutex.
  static void script(const std::function<void(FbMemoryState&)>& change) {
    std::lock_guard<std::mutex> lock(gfx_mutex());
    change(fbmem());
  }
  // Long enough for several 15 ms polls even on a loaded machine.
  static void let_it_poll() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }
  testkit::MessageSinkScope sink;
};

TEST_F(PollingThread, PressAndReleaseBetweenTicksReadsSix) {
  SETKEYS(false);
  script([](FbMemoryState& m) { m.keys[30] = true; });
  let_it_poll();
  script([](FbMemoryState& m) { m.keys[30] = false; });
  let_it_poll();
  SETKEYS(false);
  EXPECT_EQ(keyval(30), 6);
  SETKEYS(false);
  EXPECT_EQ(keyval(30), 0);

  // A click that came and went between ticks shows once.
  script([](FbMemoryState& m) { m.buttons = 1; });
  let_it_poll();
  script([](FbMemoryState& m) { m.buttons = 0; });
  let_it_poll();
  SETKEYS(false);
  EXPECT_EQ(get_mouse_state().new_clicks & 1, 1);
  SETKEYS(false);
  EXPECT_EQ(get_mouse_state().new_clicks, 0);
  EXPECT_EQ(get_mouse_state().released & 1, 1);
}

TEST_F(PollingThread, HeldKeyStaysHeldAcrossTicks) {
  script([](FbMemoryState& m) { m.keys[57] = true; });
  let_it_poll();
  SETKEYS(false);
  EXPECT_EQ(keyval(57), 7);
  let_it_poll();
  SETKEYS(false);
  EXPECT_EQ(keyval(57) & 5, 1);
  stop_polling_thread();
  EXPECT_FALSE(polling_thread_running());
}

}  // namespace
