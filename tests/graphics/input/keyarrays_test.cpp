#include "graphics/input/keyarrays.h"

#include <gtest/gtest.h>

#include "graphics/input_fixture.h"

using namespace fakeinput;

namespace {

constexpr std::int32_t kEnter = 28, kCtrl = 29, kSpace = 57, kCaps = 58, kNumLock = 69, kScrollLock = 70,
                       kUp = 72, kRight = 77, kA = 30;

class KeyArrays : public InputTest {
 protected:
  // The held times (ms) of the ticks in which key reads triggered, holding
  // it for total_ms at 16 ms ticks.
  std::vector<std::int32_t> triggered_ticks(std::int32_t key, std::int32_t total_ms) {
    std::vector<std::int32_t> at;
    press(key);
    for (std::int32_t t = 16; t <= total_ms; t += 16) {
      tick(16);
      if (keyval(key) & 2) at.push_back(t);
    }
    return at;
  }
};

TEST_F(KeyArrays, TapReadsSixThenNothing) {
  tick();
  tap(kA);
  tick();
  EXPECT_EQ(keyval(kA), 6);
  tick();
  EXPECT_EQ(keyval(kA), 0);
}

TEST_F(KeyArrays, HeldKeyRepeatsAfterTheWaitThenAtTheRate) {
  tick();
  // Boundaries at 500 + 55n for n >= 1: 555, 610, 665, 720, 775, 830; a tick
  // fires when its 16 ms end on or past one.
  EXPECT_EQ(triggered_ticks(kA, 840), (std::vector<std::int32_t>{16, 560, 624, 672, 720, 784, 832}));
  EXPECT_EQ(keyval(kA) & 4, 0) << "repeat never sets the new-press bit";
}

TEST_F(KeyArrays, ArrowsShareOneRepeatTimer) {
  tick();
  press(kRight);
  for (int i = 0; i < 30; i++) tick();  // held 480 ms
  press(kUp);
  std::vector<std::int32_t> up_at;
  for (std::int32_t t = 496; t <= 640; t += 16) {
    tick();
    if (keyval(kUp) & 2) up_at.push_back(t);
  }
  // Up's own press, then Right's rhythm (555, 610), not 500 ms after Up.
  EXPECT_EQ(up_at, (std::vector<std::int32_t>{496, 560, 624}));
}

TEST_F(KeyArrays, LockKeysNeverRepeatNorCountAsAnyKey) {
  tick();
  for (std::int32_t k : {kCaps, kNumLock, kScrollLock}) {
    press(k);
    for (int i = 0; i < 70; i++) {
      tick();
      if (i > 0) {
        ASSERT_EQ(keyval(k), 1) << k << " tick " << i;
        ASSERT_EQ(keyval(-1), 0) << k;
      }
    }
    release(k);
    tick();
  }
  press(kA);
  tick();
  EXPECT_NE(keyval(-1), 0);
}

struct StickCase {
  std::int32_t x, y;
  std::int32_t left_axes;  // 0: the left stick, 2: the right stick
  bool bitset53;
  std::vector<std::int32_t> down;  // button indices marked down
};

class Sticks : public KeyArrays, public ::testing::WithParamInterface<StickCase> {};

TEST_P(Sticks, DeflectionMarksDirections) {
  const StickCase& c = GetParam();
  static bool bitset53;
  bitset53 = c.bitset53;
  InputHooks h;
  h.read_general_bitset = [](std::int32_t bit) { return bit == 53 && bitset53; };
  set_input_hooks(h);
  dev.joystick[0].axes[c.left_axes] = c.x;
  dev.joystick[0].axes[c.left_axes + 1] = c.y;
  tick();
  std::vector<std::int32_t> down;
  for (std::int32_t b = 1; b <= 36; b++)
    if (JOYKEYVAL(b, 0, 0, 0, true) & 1) down.push_back(b);
  EXPECT_EQ(down, c.down);
}

INSTANTIATE_TEST_SUITE_P(
    KeyArrays, Sticks,
    ::testing::Values(StickCase{0, -1000, 0, false, {19}}, StickCase{700, -700, 0, false, {18, 19}},
                      StickCase{499, 0, 0, false, {}}, StickCase{500, 0, 0, false, {18}},
                      StickCase{-1000, 0, 0, false, {17}}, StickCase{0, 1000, 0, false, {20}},
                      StickCase{-700, 700, 0, false, {17, 20}}, StickCase{0, -1000, 0, true, {}},
                      StickCase{0, -1000, 2, true, {23}}, StickCase{1000, 0, 2, false, {22}}));

TEST_F(KeyArrays, JoystickButtonsEdgesAndShortPresses) {
  dev.joystick[0].buttons_down = 1;  // button index 1 (A)
  tick();
  EXPECT_EQ(JOYKEYVAL(1, 0, 0, 0, true), 7);
  EXPECT_EQ(keyval(-6) & 4, 4) << "A is Use";
  tick();
  EXPECT_EQ(JOYKEYVAL(1, 0, 0, 0, true), 1);
  dev.joystick[0].buttons_down = 0;
  dev.joystick[0].buttons_new = 2;  // B pressed and released since the last reading
  tick();
  EXPECT_EQ(JOYKEYVAL(1, 0, 0, 0, true), 0);
  EXPECT_EQ(JOYKEYVAL(2, 0, 0, 0, true), 6);
  // Hats mark the d-pad on a device without the standard layout.
  dev.joystick[0].buttons_new = 0;
  dev.joystick[0].hats[0] = 4 | 2;
  tick();
  EXPECT_EQ(JOYKEYVAL(19, 0, 0, 0, true) & 1, 1);
  EXPECT_EQ(JOYKEYVAL(18, 0, 0, 0, true) & 1, 1);
  // A standard gamepad: triggers past the threshold are L2 and R2; its hat
  // is reported as buttons instead.
  static JoystickInfo pad;
  pad = JoystickInfo{};
  pad.have_bindings = -1;
  dev.joystick[0].info = &pad;
  dev.joystick[0].axes[4] = 501;
  dev.joystick[0].axes[5] = 500;
  tick();
  EXPECT_EQ(JOYKEYVAL(12, 0, 0, 0, true), 7);
  EXPECT_EQ(JOYKEYVAL(13, 0, 0, 0, true), 0);
  EXPECT_EQ(JOYKEYVAL(19, 0, 0, 0, true), 0);
}

TEST_F(KeyArrays, LegacyJoystickQueryAndSlowReadings) {
  BackendProcs p = installed_backend_procs();
  p.io_get_joystick_state = nullptr;
  p.io_readjoysane = [](std::int32_t joy, std::int32_t* buttons, std::int32_t* x, std::int32_t* y) -> std::int32_t {
    if (joy != 1) return 0;
    *buttons = 1;
    *x = 33;  // the legacy scale is -100 .. 100
    *y = -100;
    fakegfx::now += 0.012;
    return -1;
  };
  install_backend_procs(p);
  tick();
  const JoystickReading& r = real_input().joysticks[1].reading;
  EXPECT_EQ(r.structsize, 6);
  EXPECT_EQ(r.axes[0], 330);
  EXPECT_EQ(r.axes[1], -1000);
  EXPECT_EQ(JOYKEYVAL(1, 1, 0, 0, true), 7);
  EXPECT_EQ(JOYKEYVAL(19, 1, 0, 0, true), 7) << "up";
  EXPECT_EQ(real_input().joysticks[0].reading.axes[1], 0);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "JOYSTICKSTATE.UPDATE_KEYBITS(1) took 12ms"));
  EXPECT_FALSE(sink.has(ErrorLevel::LogOnly, "JOYSTICKSTATE.UPDATE_KEYBITS(0) took 0ms"));
}

TEST_F(KeyArrays, EdgeDetectionTable) {
  // {before, after}: bit 8 down now, bit 1 held before.
  std::int32_t cases[][2] = {{8, 3}, {9, 1}, {1, 0}, {0, 0}, {2, 2}, {10, 3}, {4 | 16, 0}};
  for (auto& c : cases) {
    std::int32_t v = c[0];
    edge_detect_keys({&v, 1});
    EXPECT_EQ(v, c[1]) << c[0];
  }
}

TEST_F(KeyArrays, DefaultMappingsInOrder) {
  std::vector<std::pair<std::int32_t, std::int32_t>> kb, joy;
  for (const KeyControl& m : real_input().keyboard.mappings) kb.emplace_back(m.key, m.control);
  for (const KeyControl& m : real_input().joysticks[3].mappings) joy.emplace_back(m.key, m.control);
  EXPECT_EQ(kb, (std::vector<std::pair<std::int32_t, std::int32_t>>{{72, -2}, {80, -3}, {75, -4}, {77, -5},
                                                                     {29, -6}, {57, -6}, {28, -6}, {119, -7},
                                                                     {119, -9}, {1, -7}, {1, -9}, {1, -8},
                                                                     {15, -8}}));
  EXPECT_EQ(joy, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                     {19, -2}, {20, -3}, {17, -4}, {18, -5}, {1, -6}, {2, -9}, {2, -7}, {9, -7}, {2, -8}}));
}

TEST_F(KeyArrays, UnmappedCtrlGivesNoUse) {
  unmap_control(kCtrl, -2);
  tick();
  for (std::int32_t k : {kCtrl, kSpace, kEnter}) {
    press(k);
    tick();
    EXPECT_EQ(keyval(-6) != 0, k != kCtrl) << k;
    release(k);
    tick();
  }
  unmap_control(kCtrl, 7);  // no such device: nothing changes
  real_input().keyboard.init_controls();
  press(kCtrl);
  tick();
  EXPECT_NE(keyval(-6), 0);
}

TEST_F(KeyArrays, ResetAndCopyKeepTheArrays) {
  press(kA);
  tick();
  real_input().keyboard.text = "abc";
  KEYBOARDSTATE copy;
  copy_keyboard_state(copy, real_input().keyboard);
  EXPECT_EQ(copy.keybits, real_input().keyboard.keybits);
  EXPECT_EQ(copy.text, "abc");
  copy.keyboard_reset();
  EXPECT_EQ(copy.keybits, std::vector<std::int32_t>(128, 0));
  EXPECT_EQ(copy.text, "");
  EXPECT_EQ(copy.mappings.size(), 13u);
}

// The timer step and the control mapping of every entry, the last ones of
// both array sizes included.
TEST_F(KeyArrays, TimerStepAndMappingReachEveryKey) {
  InputState in;
  in.elapsed_ms = 16;
  KEYARRAY* arrays[] = {&in.keyboard, &in.joysticks[2]};
  for (KEYARRAY* a : arrays) {
    for (std::int32_t k = 0; k <= a->maxkey(); k++) {
      a->keybits[std::size_t(k)] = k % 8;
      a->down_ms[std::size_t(k)] = 100 + k;
    }
    a->update_key_timers(in);
    std::int32_t arrows = 0;
    for (std::int32_t k = 0; k <= a->maxkey(); k++) {
      // Not held: 0; held and new: the tick alone; held: one tick more.
      std::int32_t bits = k % 8, want = !(bits & 1) ? 0 : (bits & 4) ? 16 : 100 + k + 16;
      EXPECT_EQ(a->down_ms[std::size_t(k)], want) << "key " << k << " of " << a->maxkey();
      if (a->is_arrow_key(k)) arrows = std::max(arrows, want);
    }
    EXPECT_EQ(a->arrow_down_ms, arrows);
  }

  // A joystick whose one key with any bit is its last still maps it.
  JOYSTICKSTATE& joy = in.joysticks[3];
  joy.mappings.push_back({36, -6});
  joy.keybits[36] = 6;
  update_combined_controls(in);
  EXPECT_EQ(joy.control_bits[-6], 6);
}

}  // namespace
