/*
 * Checks what one input tick makes of the devices: the order of reads and hooks, Alt presses held
 * back or swallowed, clicks, drags, the wheel and the log of slow steps. The tests script the
 * shared fake device dev, call tick() to sample it, and read the outcome through real_key(),
 * get_mouse_state() or real_input(). Many tick once before scripting, because presses and movement
 * are found by comparison with the tick before. In a key's state bit 1 means held, 2 triggered and
 * 4 newly pressed, so 7 is a fresh press and 6 one already released.
 */
#include "graphics/input/input_sampling.h"

#include <gtest/gtest.h>

#include "graphics/input_fixture.h"

using namespace fakeinput;

namespace {

// 97, 119 and 120 are combined entries: the tests press 42, 56, 28 or 103 and read the result
// there.
constexpr std::int32_t kEnter = 28, kCtrl = 29, kAlt = 56, kAltCombined = 119, kLeftShift = 42, kShift = 97,
                       kNumpadEnter = 103, kAnyEnter = 120;

using Sampling = InputTest;

// The hooks append to the same dev.calls as the fake backend, so one list shows how hooks and
// device reads interleave.
TEST_F(Sampling, StepsRunInOrder) {
  static bool replaying, recording;
  replaying = false;
  recording = true;
  GfxLibHooks g = gfxlib_hooks();
  g.replaying_input = [] { return replaying; };
  g.recording_input = [] { return recording; };
  g.REPLAY_CONTROLS = [] { dev.calls.push_back("REPLAY_CONTROLS"); };
  set_gfxlib_hooks(g);
  InputHooks h;
  h.apply_replayed_tick = [] { dev.calls.push_back("apply_replayed_tick"); };
  h.write_recorded_tick = [] { dev.calls.push_back("write_recorded_tick"); };
  h.editor_lump_hook = [] { dev.calls.push_back("editor_lump_hook"); };
  set_input_hooks(h);
  add_textinput_slot();

  tick(16, true);
  std::vector<std::string> want = {"io_enable_textinput -1", "io_get_joystick_state", "io_get_joystick_state",
                                   "io_get_joystick_state", "io_get_joystick_state", "io_keybits",
                                   "io_textinput", "write_recorded_tick", "io_mousebits", "editor_lump_hook"};
  EXPECT_EQ(dev.calls, want);

  // Replaying: the replayed tick after the real one, the replay keys with
  // the hotkeys, no text-input switch, no recording.
  dev.calls.clear();
  replaying = true;
  recording = false;
  // This is why the four joystick reads are missing from the second list.
  gfx_options().joysticks_disabled = true;
  tick(16, false);
  want = {"io_keybits", "io_textinput", "apply_replayed_tick", "REPLAY_CONTROLS", "io_mousebits", "editor_lump_hook"};
  EXPECT_EQ(dev.calls, want);
}

// The length of reads sets how many ticks are run; press and release may be shorter, and the keys
// then stay as they are.
struct AltCase {
  const char* name;
  // Per tick: the keys pressed (down from then on) and released before it.
  std::vector<std::vector<std::int32_t>> press, release;
  std::int32_t key;
  std::vector<std::int32_t> reads;  // the key's state each tick
};

class AltKeys : public InputTest, public ::testing::WithParamInterface<AltCase> {};

TEST_P(AltKeys, DeferredAndSwallowedPresses) {
  const AltCase& c = GetParam();
  tick();
  std::vector<std::int32_t> reads;
  for (std::size_t t = 0; t < c.reads.size(); t++) {
    if (t < c.press.size())
      for (std::int32_t k : c.press[t]) press(k);
    if (t < c.release.size())
      for (std::int32_t k : c.release[t]) release(k);
    tick();
    reads.push_back(real_key(c.key));
  }
  EXPECT_EQ(reads, c.reads);
}

// A press of Alt is held back until its release, since it may turn out to belong to a combination:
// alone it reads 1, 1, then 6 on release. If Enter is pressed meanwhile, the release gives 0, and
// Enter itself reads 1 instead of 7, while the combined Enter entry keeps its 7.
INSTANTIATE_TEST_SUITE_P(
    Sampling, AltKeys,
    ::testing::Values(AltCase{"AltAlone", {{kAlt}}, {{}, {}, {kAlt}}, kAltCombined, {1, 1, 6, 0}},
                      AltCase{"AltEnterNoAlt", {{kAlt}, {kEnter}}, {{}, {}, {kAlt}}, kAltCombined, {1, 1, 0, 0}},
                      AltCase{"AltEnterNoEnter", {{kAlt}, {kEnter}}, {{}, {}, {kAlt}}, kEnter, {0, 1, 1, 1}},
                      AltCase{"AltEnterAnyEnterKeepsPress", {{kAlt}, {kEnter}}, {}, kAnyEnter, {0, 7, 1}},
                      AltCase{"AltCtrlNoCtrl", {{kAlt}, {kCtrl}}, {}, kCtrl, {0, 1, 1}},
                      AltCase{"ShiftCombined", {{kLeftShift}}, {{}, {kLeftShift}}, kShift, {7, 0}},
                      AltCase{"NumpadEnterIsAnyEnter", {{kNumpadEnter}}, {}, kAnyEnter, {7, 1}}),
    [](const ::testing::TestParamInfo<AltCase>& p) { return std::string(p.param.name); });

// With focus the same release would read 6, as in AltAlone.
TEST_F(Sampling, AltReleasedWhileUnfocusedIsNoPress) {
  tick();
  press(kAlt);
  tick();
  fakegfx::backend.ws.focused = 0;
  release(kAlt);
  tick();
  EXPECT_EQ(real_key(kAltCombined), 0);
}

// The click that brings the focus back is ignored while its button stays down. Only after a tick
// with the button up does a new click count.
TEST_F(Sampling, FocusingClickIsSwallowed) {
  fakegfx::backend.ws.focused = 0;
  tick();
  fakegfx::backend.ws.focused = -1;
  dev.buttons = 1;
  dev.clicks = 1;
  tick();
  const MouseState& m = get_mouse_state();
  EXPECT_EQ(m.held, 0);
  EXPECT_EQ(m.new_clicks, 0);
  EXPECT_EQ(m.released, 0);
  dev.buttons = 0;
  tick();
  dev.buttons = dev.clicks = 1;
  tick();
  EXPECT_EQ(m.new_clicks, 1) << "once focused, clicks count";
  EXPECT_EQ(m.active, -1);
}

TEST_F(Sampling, DragDistanceSurvivesTheReleaseTick) {
  // A live reference: each tick changes what m shows, without another call.
  const MouseState& m = get_mouse_state();
  tick();
  dev.buttons = dev.clicks = 1;
  tick();
  EXPECT_EQ(m.drag_button, 0);
  tick();
  EXPECT_EQ(m.drag_button, 1);
  dev.mouse_x = 20;
  tick();
  EXPECT_EQ(m.drag_button, 1);
  EXPECT_EQ(m.drag_distance, 20);
  // The press, the second held tick and the move make 3; the release tick still counts and makes
  // 4.
  EXPECT_EQ(m.left_held_ticks, 3);
  dev.buttons = 0;
  tick();
  EXPECT_EQ(m.drag_button, 0);
  EXPECT_EQ(m.drag_distance, 20);
  EXPECT_EQ(m.released, 1);
  EXPECT_EQ(m.left_held_ticks, 4);
  tick();
  EXPECT_EQ(m.drag_distance, 0);
  EXPECT_EQ(m.released, 0);
  EXPECT_EQ(m.left_held_ticks, 0);
}

TEST_F(Sampling, QuickClickIsReleasedNextTickWithoutDrag) {
  const MouseState& m = get_mouse_state();
  tick();
  dev.mouse_x = 5;
  dev.mouse_y = 7;
  dev.buttons = dev.clicks = 1;
  tick();
  EXPECT_EQ(m.press_position, (XYPair{5, 7}));
  dev.buttons = 0;
  tick();
  EXPECT_EQ(m.released, 1);
  EXPECT_EQ(m.drag_distance, 0);
}

TEST_F(Sampling, WheelAndMovement) {
  const MouseState& m = get_mouse_state();
  tick();
  dev.wheel = 120;
  dev.mouse_x = 3;
  dev.mouse_y = 4;
  tick();
  EXPECT_EQ(m.wheel, -120);
  EXPECT_EQ(m.wheel_change, -120);
  EXPECT_EQ(m.wheel_steps, -1);
  EXPECT_EQ(m.moved, -1);
  EXPECT_EQ(m.move_distance, 5);
  dev.wheel = 180;
  tick();
  EXPECT_EQ(m.wheel_change, -60);
  // Steps are the difference of two truncated totals, -1 before and -1 now, so the extra -60 adds
  // none.
  EXPECT_EQ(m.wheel_steps, 0) << "-180/120 truncates to -1";
  EXPECT_EQ(m.moved, 0);
}

TEST_F(Sampling, SlowStepsAreLoggedWithLogslow) {
  gfx_options().log_slow = true;
  static double keys_take, mouse_takes;
  keys_take = 0.0072;
  mouse_takes = 0;
  BackendProcs p = installed_backend_procs();
  BackendProcs fake = p;
  // Static because the wrappers capture nothing. They must call this earlier copy: going through
  // the installed table would call the wrappers again.
  static BackendProcs inner;
  inner = p;
  fake.io_keybits = [](std::int32_t* k) {
    inner.io_keybits(k);
    fakegfx::now += keys_take;
  };
  fake.io_mousebits = [](std::int32_t* x, std::int32_t* y, std::int32_t* w, std::int32_t* b, std::int32_t* c) {
    inner.io_mousebits(x, y, w, b, c);
    fakegfx::now += mouse_takes;
  };
  install_backend_procs(fake);
  tick();
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "SETKEYS(0) took 7ms"));
  EXPECT_EQ(sink.messages().size(), 1u);
  sink.clear();
  keys_take = 0;
  mouse_takes = 0.0062;
  dev.clicks = 2;
  tick();
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"UPDATE_MOUSE_STATE(2) took 6ms"});
  // mouse_takes is still 6.2 ms, so silence here comes from the option alone.
  gfx_options().log_slow = false;
  sink.clear();
  tick();
  EXPECT_TRUE(sink.empty());
}

TEST_F(Sampling, ElapsedMsIsClampedAfterAStall) {
  tick();
  tick(16);
  EXPECT_EQ(real_input().elapsed_ms, 16);
  tick(2000);
  EXPECT_EQ(real_input().elapsed_ms, 255);
}

}  // namespace
