#include "graphics/pages/backendprocs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/gfx_test_util.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "kit/message_sink.h"

namespace {

// A backend that fills neither io_keybits nor io_mousebits: the polling
// thread sees its keys through io_updatekeys and its buttons through
// io_getmouse.
bool fake_keys_down[KEYBITS_SIZE];
std::int32_t fake_buttons = 0;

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
void fake_close() {}

class BackendProcsTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_state(); }
  void TearDown() override { reset_state(); }
  static void reset_state() {
    gfxtest::reset_through_graphics();
    for (bool& k : fake_keys_down) k = false;
    fake_buttons = 0;
  }
};

TEST_F(BackendProcsTest, TheResetValueHasHarmlessDefaultsAndNullRequiredSlots) {
  const BackendProcs p = default_backend_procs();
  // Required slots: nothing of an earlier backend is kept.
  EXPECT_EQ(p.gfx_close, nullptr);
  EXPECT_EQ(p.gfx_present, nullptr);
  EXPECT_EQ(p.gfx_setpal, nullptr);
  EXPECT_EQ(p.io_init, nullptr);
  EXPECT_EQ(p.io_mouserect, nullptr);
  // Null slots.
  EXPECT_EQ(p.gfx_getversion, nullptr);
  EXPECT_EQ(p.gfx_Initialize, nullptr);
  EXPECT_EQ(p.gfx_init, nullptr);
  EXPECT_EQ(p.gfx_setdebugfunc, nullptr);
  EXPECT_EQ(p.gfx_set_window_size, nullptr);
  EXPECT_EQ(p.gfx_printchar, nullptr);
  EXPECT_EQ(p.io_textinput, nullptr);
  EXPECT_EQ(p.io_readjoysane, nullptr);
  EXPECT_EQ(p.io_get_joystick_state, nullptr);
  EXPECT_EQ(p.io_joysticks_present, nullptr);
  EXPECT_EQ(p.gfx_surfaceCreate, surfaceCreate_SW);
  EXPECT_EQ(p.gfx_paletteDestroy, paletteDestroy_SW);
  EXPECT_EQ(p.gfx_keep_exact_tick(), 0);

  std::int32_t w = 5, h = 5;
  p.gfx_get_screen_size(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  XYPair size{7, 7};
  EXPECT_EQ(p.gfx_get_resize(&size), 0);
  EXPECT_EQ(size.x, 7);
  EXPECT_EQ(p.gfx_set_resizable(-1, 320, 200), 0);
  EXPECT_EQ(p.gfx_supports_variable_resolution(), 0);
  EXPECT_EQ(p.gfx_supports_safe_zone_margin(), 0);
  EXPECT_EQ(p.gfx_get_safe_zone_margin(), 0.0f);
  EXPECT_EQ(p.io_get_clipboard_text(), nullptr);
  EXPECT_EQ(p.io_running_on_console(), 0);
  EXPECT_EQ(p.io_running_on_ouya(), 0);
  // The do-nothing defaults are callable.
  p.gfx_recenter_window_hint();
  p.gfx_set_safe_zone_margin(0.5f);
  p.io_pollkeyevents();
  p.io_waitprocessing();
  p.io_enable_textinput(-1);
  p.io_set_clipboard_text(nullptr);
  p.io_show_virtual_keyboard();
  p.io_hide_virtual_keyboard();
  p.io_show_virtual_gamepad();
  p.io_hide_virtual_gamepad();
  p.io_remap_android_gamepad(0, 1);
  p.io_remap_touchscreen_button(0, 1);
  std::int32_t x = 1, y = 2, wheel = 3, buttons = 4;
  p.io_getmouse(&x, &y, &wheel, &buttons);
  EXPECT_EQ(buttons, 4);
}

TEST_F(BackendProcsTest, TheTableIsReplacedWhole) {
  BackendProcs p = default_backend_procs();
  p.gfx_close = fake_close;
  p.gfx_keep_exact_tick = gfx_keep_exact_tick_true;
  install_backend_procs(p);
  EXPECT_EQ(installed_backend_procs(), p);
  reset_backend_procs();
  EXPECT_EQ(installed_backend_procs(), default_backend_procs());
  // The library's wrappers test the required slots the reset value nulls.
  backend_close();
  EXPECT_FALSE(backend_Initialize(GfxInitData{}));
  EXPECT_FALSE(backend_has_init());
  EXPECT_EQ(backend_getwindowstate().version, 0);
  EXPECT_TRUE(gated_present(nullptr, nullptr));
}

// Keys and clicks that lasted less than one tick still reach the caller
// through the polling thread and the default io_keybits and io_mousebits.
TEST_F(BackendProcsTest, PollingThreadAndDefaultsCatchShortPresses) {
  BackendProcs p = default_backend_procs();
  p.io_updatekeys = fake_updatekeys;
  p.io_getmouse = fake_getmouse;
  install_backend_procs(p);
  std::int32_t keys[KEYBITS_SIZE];

  fake_keys_down[30] = true;  // held across two polls
  fake_keys_down[31] = true;  // pressed and released between two ticks
  poll_backend_input_once();
  fake_keys_down[31] = false;
  poll_backend_input_once();
  p.io_keybits(keys);
  EXPECT_EQ(keys[30], 3);
  EXPECT_EQ(keys[31], 2);
  EXPECT_EQ(keys[32], 0);
  p.io_keybits(keys);
  EXPECT_EQ(keys[30], 1);
  EXPECT_EQ(keys[31], 0);

  fake_buttons = 1;  // a left click between two ticks
  poll_backend_input_once();
  fake_buttons = 0;
  poll_backend_input_once();
  std::int32_t x, y, wheel, buttons, clicks;
  p.io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);
  EXPECT_EQ(wheel, 240);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(buttons, 1);
  p.io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(buttons, 0);

  fake_buttons = 2;  // a right button going down with no poll in between
  p.io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(buttons, 2);
  p.io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(buttons, 2);

  // A click latched by the polling thread is forgotten with the buttons.
  fake_buttons = 0;
  p.io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  fake_buttons = 4;
  poll_backend_input_once();
  fake_buttons = 0;
  reset_polled_buttons();
  p.io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(clicks, 0);
}

TEST_F(BackendProcsTest, CallbacksReachTheLibrary) {
  backend_terminate_callback();
  EXPECT_TRUE(get_quit_request());

  testkit::MessageSinkScope sink;
  backend_debug_callback(3, "from the backend");
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "from the backend"));
}

std::vector<std::string> ended;

// Until a selection registers, there are no backends at all.
TEST_F(BackendProcsTest, WithoutASelectionThereIsNoBackend) {
  ended.clear();
  GfxLibHooks h = gfxlib_hooks();
  h.print_message_and_exit = [](const std::string& text, std::int32_t code) {
    ended.push_back(text + " -> " + std::to_string(code));
  };
  set_gfxlib_hooks(h);
  backend_init_preferred();
  EXPECT_EQ(ended, std::vector<std::string>{"No working graphics backend! -> 0"});
  EXPECT_FALSE(backend_switch("sdl"));
  backend_menu();

  static int switches = 0;
  BackendSelection s;
  s.SWITCH_GFX_BACKEND = [](const std::string&) -> std::int32_t { return ++switches, -1; };
  set_backend_selection(s);
  EXPECT_TRUE(backend_switch("sdl"));
  EXPECT_EQ(switches, 1);
  // The entries left empty keep their defaults.
  backend_init_preferred();
  EXPECT_EQ(ended.size(), 2u);
}

}  // namespace
