/*
 * Checks the table of backend functions: what a reset puts into each kind of slot, how polled
 * input reaches the default io_keybits and io_mousebits, how backend callbacks arrive at the host
 * hooks, and how the default gate refuses a second entry. The slots, the polled input and the
 * hooks are global, so the fixture resets all three before and after each test. The fakes stand in
 * for a backend, and tests drive the polling by hand with poll_backend_input_once instead of
 * running a thread.
 */
#include "graphics/backendprocs.h"

#include <gtest/gtest.h>

#include "kit/message_sink.h"

namespace {

// A backend that fills neither io_keybits nor io_mousebits: the polling
// thread sees its keys through io_updatekeys and its buttons through
// io_getmouse.
bool fake_keys_down[KEYBITS_SIZE];
// A bit mask: the tests use 1 for the left button and 2 for the right.
std::int32_t fake_buttons = 0;

// Marks a held key by setting bit 8 in its entry and leaves the other bits and keys untouched.
void fake_updatekeys(std::int32_t* keys) {
  for (int i = 0; i < KEYBITS_SIZE; ++i)
    if (fake_keys_down[i]) keys[i] |= 8;
}
void fake_getmouse(std::int32_t* x, std::int32_t* y, std::int32_t* wheel, std::int32_t* buttons) {
  *x = 12;
  *y = 34;
  *wheel = 240;
  *buttons = fake_buttons;
}
// A named function, so that the test can compare the slot with its address.
void fake_close() {}

class BackendProcsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_backend_procs();
    reset_polled_input();
    reset_backend_host_hooks();
    for (bool& k : fake_keys_down) k = false;
    fake_buttons = 0;
  }
  void TearDown() override {
    reset_backend_procs();
    reset_polled_input();
    reset_backend_host_hooks();
  }
};

TEST_F(BackendProcsTest, ResetGivesHarmlessDefaultsAndLeavesRequiredSlots) {
  // Each slot is first given something other than its reset value, so that the checks below can
  // tell a reset from a slot that was already right.
  gfx_close = fake_close;
  gfx_getversion = [] { return 2; };
  gfx_printchar = [](std::int32_t, std::int32_t, std::int32_t, std::int32_t) {};
  gfx_keep_exact_tick = gfx_keep_exact_tick_true;
  gfx_surfaceCreate = nullptr;
  reset_backend_procs();

  EXPECT_EQ(gfx_close, fake_close);  // required: left as it was
  EXPECT_EQ(gfx_getversion, nullptr);
  EXPECT_EQ(gfx_Initialize, nullptr);
  EXPECT_EQ(gfx_setdebugfunc, nullptr);
  EXPECT_EQ(gfx_set_window_size, nullptr);
  EXPECT_EQ(gfx_printchar, nullptr);
  EXPECT_EQ(io_textinput, nullptr);
  EXPECT_EQ(io_readjoysane, nullptr);
  EXPECT_EQ(io_get_joystick_state, nullptr);
  EXPECT_NE(gfx_surfaceCreate, nullptr);
  EXPECT_EQ(gfx_keep_exact_tick(), 0);

  // Starting at 5 shows that the default writes zeros; the default gfx_get_resize, in contrast,
  // returns 0 and leaves size.x at 7.
  std::int32_t w = 5, h = 5;
  gfx_get_screen_size(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  XYPair size{7, 7};
  EXPECT_EQ(gfx_get_resize(&size), 0);
  EXPECT_EQ(size.x, 7);
  EXPECT_EQ(gfx_set_resizable(-1, 320, 200), 0);
  EXPECT_EQ(gfx_supports_variable_resolution(), 0);
  EXPECT_EQ(gfx_supports_safe_zone_margin(), 0);
  EXPECT_EQ(gfx_get_safe_zone_margin(), 0.0f);
  EXPECT_EQ(io_get_clipboard_text(), nullptr);
  EXPECT_EQ(io_running_on_console(), 0);
  EXPECT_EQ(io_running_on_ouya(), 0);
  // The do-nothing defaults are callable.
  gfx_recenter_window_hint();
  gfx_set_safe_zone_margin(0.5f);
  io_pollkeyevents();
  io_waitprocessing();
  io_enable_textinput(-1);
  io_set_clipboard_text(nullptr);
  io_show_virtual_keyboard();
  io_hide_virtual_keyboard();
  io_show_virtual_gamepad();
  io_hide_virtual_gamepad();
  io_remap_android_gamepad(0, 1);
  io_remap_touchscreen_button(0, 1);
  std::int32_t x = 1, y = 2, wheel = 3, buttons = 4;
  // The default leaves the caller's variable alone: buttons stays 4.
  io_getmouse(&x, &y, &wheel, &buttons);
  EXPECT_EQ(buttons, 4);
}

// Keys and clicks that lasted less than one tick still reach the caller
// through the polling thread and the default io_keybits and io_mousebits.
TEST_F(BackendProcsTest, PollingThreadAndDefaultsCatchShortPresses) {
  io_updatekeys = fake_updatekeys;
  io_getmouse = fake_getmouse;
  std::int32_t keys[KEYBITS_SIZE];

  fake_keys_down[30] = true;  // held across two polls
  fake_keys_down[31] = true;  // pressed and released between two ticks
  poll_backend_input_once();
  fake_keys_down[31] = false;
  poll_backend_input_once();
  // Bit 1 means down at the last poll, bit 2 pressed since the last read. Key 30 gives 1 + 2 = 3;
  // key 31, already released, gives 2. Reading uses up bit 2, so the next call gives 1 and 0.
  io_keybits(keys);
  EXPECT_EQ(keys[30], 3);
  EXPECT_EQ(keys[31], 2);
  EXPECT_EQ(keys[32], 0);
  io_keybits(keys);
  EXPECT_EQ(keys[30], 1);
  EXPECT_EQ(keys[31], 0);

  fake_buttons = 1;  // a left click between two ticks
  poll_backend_input_once();
  fake_buttons = 0;
  poll_backend_input_once();
  std::int32_t x, y, wheel, buttons, clicks;
  // The click is already over, yet buttons reports it once along with clicks, so a caller that
  // looks only at buttons still sees it.
  io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);
  EXPECT_EQ(wheel, 240);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(buttons, 1);
  io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(buttons, 0);

  // No poll has seen this press, so io_mousebits must ask io_getmouse itself. The second read
  // shows a held button: still down, but no new click.
  fake_buttons = 2;  // a right button going down with no poll in between
  io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(buttons, 2);
  io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(buttons, 2);
}

TEST_F(BackendProcsTest, CallbacksReachTheHostHooks) {
  // Static, so that the lambdas can use them without capturing. The counter is set to zero below
  // in case the test runs more than once in a process.
  static int terminated = 0;
  static std::int32_t last_event = -99;
  terminated = 0;
  BackendHostHooks h = backend_host_hooks();
  h.post_terminate_signal = [] { ++terminated; };
  h.post_event = [](std::int32_t e, std::int32_t, std::int32_t) {
    last_event = e;
    return std::int32_t{0};
  };
  set_backend_host_hooks(h);
  backend_terminate_callback();
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(backend_post_event_callback(1, -1, 0), 0);
  EXPECT_EQ(last_event, 1);

  testkit::MessageSinkScope sink;
  backend_debug_callback(3, "from the backend");
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "from the backend"));
}

TEST_F(BackendProcsTest, DefaultGateRefusesReentry) {
  testkit::MessageSinkScope sink;
  ASSERT_TRUE(backend_gfx_enter());
  // The refused entry must not count: a single leave is enough to open the gate again.
  EXPECT_FALSE(backend_gfx_enter());
  EXPECT_TRUE(sink.has(ErrorLevel::BugLine, "GFX_ENTER reentered!"));
  backend_gfx_leave();
  ASSERT_TRUE(backend_gfx_enter());
  backend_gfx_leave();
}

}  // namespace
