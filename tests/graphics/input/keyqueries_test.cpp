/*
 * Checks the questions asked of sampled input: single keys, controls, any key, one player's
 * devices, the first key pressed, and the calls that wait for or clear keys. The tests script dev,
 * call tick() and compare the answers, which use bit 1 for held, 2 for triggered and 4 for newly
 * pressed. One number range covers several devices: negative codes are controls, with -1 for any
 * key, 128 to 163 are joystick buttons 1 to 36, and 180 is the left mouse button.
 */
#include "graphics/input/keyqueries.h"

#include <gtest/gtest.h>

#include "graphics/input_fixture.h"

using namespace fakeinput;

namespace {

constexpr std::int32_t kSpace = 57, kNumLock = 69, kLeftShift = 42, kA = 30, kUnfilteredAlt = 56;

using Queries = InputTest;

struct AliasCase {
  std::int32_t key, alias;
};

// An alias applies when remapping is on and Num Lock and Shift are both on or both off. With both
// on, for example, numpad key 108 answers for key 75 and for control -4.
TEST_F(Queries, NumpadAliasesUnderNumLockXorShift) {
  const AliasCase aliases[] = {{75, 108}, {-4, 108}, {77, 110}, {-5, 110}, {72, 105}, {-2, 105}, {80, 113},
                               {-3, 113}, {71, 104}, {79, 112}, {73, 106}, {81, 114}, {83, 116}, {82, 115}};
  struct Mode {
    bool numlock, shift, remap, aliased;
  } modes[] = {{false, false, true, true}, {true, false, true, false}, {true, true, true, true},
               {false, true, true, false}, {false, false, false, false}};
  for (const Mode& m : modes) {
    gfx_options().numpad_remapping = m.remap;
    for (const AliasCase& c : aliases) {
      // Releases the alias of the case before; the tick that follows settles Num Lock and Shift
      // ahead of the new press.
      dev = Devices{};
      dev.down[kNumLock] = m.numlock;
      dev.down[kLeftShift] = m.shift;
      tick();
      press(c.alias);
      tick();
      EXPECT_EQ(keyval(c.key) != 0, m.aliased) << c.key << " numlock " << m.numlock << " shift " << m.shift
                                               << " remap " << m.remap;
      EXPECT_EQ(numpad_alias(c.key, false), m.aliased ? c.alias : 0);
    }
  }
  EXPECT_EQ(numpad_alias(kA, false), 0);
}

TEST_F(Queries, AnyKeyIgnoresLocksAndUnmappedButtons) {
  dev.down[kNumLock] = dev.down[58] = dev.down[70] = true;
  dev.joystick[1].buttons_down = 1 << 4;  // button 5: no control
  tick();
  // By the second tick the locks are merely held and no longer newly pressed.
  tick();
  EXPECT_EQ(keyval(-1), 0);
  dev.joystick[1].buttons_down = 1 << 8;  // button 9, Start: Menu
  tick();
  EXPECT_NE(keyval(-1), 0);
  dev.joystick[1].buttons_down = 0;
  tick();
  EXPECT_EQ(keyval(-1), 0);
  press(kA);
  tick();
  EXPECT_EQ(keyval(-1), 7);
}

TEST_F(Queries, ControlsRecomputedWithOtherRepeatValues) {
  tick();
  press(kSpace);
  std::vector<std::int32_t> fresh_at, precomputed_at;
  for (std::int32_t t = 16; t <= 400; t += 16) {
    tick();
    // The press itself triggers both readings, so its tick is left out and only repeats are
    // collected.
    if (t == 16) continue;
    if (keyval_full(-6, 300, 50, false) & 2) fresh_at.push_back(t);
    if (keyval(-6) & 2) precomputed_at.push_back(t);
  }
  // Boundaries 350, 400 with wait 300 and rate 50; none with the default 500.
  EXPECT_EQ(fresh_at, (std::vector<std::int32_t>{352, 400}));
  EXPECT_EQ(precomputed_at, std::vector<std::int32_t>{});
}

TEST_F(Queries, KeyvalRepeatFiresOnThePressThenEveryWait) {
  // The Up key itself and the Up control it is mapped to, with the repeat
  // wait far below the default 500 ms.
  for (std::int32_t key : {72, -2}) {
    SCOPED_TRACE(key);
    // The second round needs a released key, or its press would not be new.
    release(72);
    tick();
    press(72);
    std::vector<std::int32_t> fired_at, default_at;
    for (std::int32_t t = 0; t <= 130; t += 10) {
      tick(10);
      if (keyval_repeat(key, 30)) fired_at.push_back(t);
      if (keyval(key) & 2) default_at.push_back(t);
    }
    // The press's own tick counts as 10 ms held: repeats at 60, 90, 120 ms.
    EXPECT_EQ(fired_at, (std::vector<std::int32_t>{0, 50, 80, 110}));
    // The key is held for 140 ms at most, far short of the default wait.
    EXPECT_EQ(default_at, std::vector<std::int32_t>{0});
  }
  release(72);
  tick();
  EXPECT_FALSE(keyval_repeat(72, 30));
}

// The last argument lets the keyboard count, but only for player 1 and for player 0, who stands
// for everyone. Joystick index 1 belongs to player 2, and player 5 has no joystick and reads 0.
TEST_F(Queries, PlayerKeyval) {
  tick();
  press(kSpace);
  tick();
  EXPECT_NE(PLAYER_KEYVAL(-6, 1, 0, 0, true), 0);
  EXPECT_EQ(PLAYER_KEYVAL(-6, 1, 0, 0, false), 0);
  EXPECT_EQ(PLAYER_KEYVAL(-6, 2, 0, 0, true), 0);
  EXPECT_NE(PLAYER_KEYVAL(kSpace, 1, 0, 0, true), 0);
  EXPECT_NE(PLAYER_KEYVAL(-6, 0, 0, 0, true), 0);
  release(kSpace);
  dev.joystick[1].buttons_down = 1;  // A of the second joystick
  tick();
  EXPECT_EQ(PLAYER_KEYVAL(-6, 1, 0, 0, true), 0);
  EXPECT_EQ(PLAYER_KEYVAL(-6, 2, 0, 0, true), 7);
  EXPECT_EQ(PLAYER_KEYVAL(128, 2, 0, 0, false), 7);
  EXPECT_EQ(PLAYER_KEYVAL(-1, 2, 0, 0, false), 7);
  EXPECT_EQ(PLAYER_KEYVAL(-6, 0, 0, 0, false), 7);
  EXPECT_EQ(PLAYER_KEYVAL(-6, 5, 0, 0, false), 0);
}

// The codes lie one step outside their ranges, as does player -1. Each query must answer 0, the
// same as a key that is up, and report exactly one message, which is why the sink is cleared for
// each case.
TEST_F(Queries, BadCodesAreReported) {
  struct {
    std::int32_t (*query)();
    ErrorLevel level;
    const char* text;
  } cases[] = {
      {[] { return KEYVAL_EX(164, 0, 0, false); }, ErrorLevel::ErrorScreen, "KEYVAL_EX: bad scancode 164"},
      {[] { return KEYVAL_EX(-10, 0, 0, false); }, ErrorLevel::ErrorScreen, "KEYVAL_EX: bad scancode -10"},
      {[] { return JOYKEYVAL(37, 0, 0, 0, false); }, ErrorLevel::ErrorScreen, "JOYKEYVAL: bad scancode 37"},
      {[] { return PLAYER_KEYVAL(1, -1, 0, 0, true); }, ErrorLevel::BugScreen, "PLAYER_KEYVAL: Invalid player -1"},
      {[] { return PLAYER_KEYVAL(164, 1, 0, 0, true); }, ErrorLevel::BugScreen, "PLAYER_KEYVAL: bad scancode 164"},
      {[] { return KEYBD_TO_JOY_SCANCODE(127); }, ErrorLevel::ErrorScreen,
       "KEYBD_TO_JOY_SCANCODE: Bad scancode 127"},
  };
  for (auto& c : cases) {
    sink.clear();
    EXPECT_EQ(c.query(), 0) << c.text;
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{c.level, c.text}}));
  }
  EXPECT_EQ(KEYBD_TO_JOY_SCANCODE(163), 36);
  EXPECT_EQ(JOYKEYVAL(1, 4, 0, 0, false), 0);
}

// The third argument picks the bits to look for. A mouse click answers to 1 while held but to 2
// only on release, and the second argument set to false leaves the mouse out.
TEST_F(Queries, FirstPressedKey) {
  tick();
  dev.buttons = dev.clicks = 1;
  tick();
  EXPECT_EQ(first_pressed_key(true, true, 1), 180);
  EXPECT_EQ(first_pressed_key(true, true, 2), 0);
  dev.buttons = 0;
  tick();
  EXPECT_EQ(first_pressed_key(true, true, 2), 180);
  EXPECT_EQ(first_pressed_key(true, false, 2), 0);
  dev.joystick[2].buttons_down = 1 << 2;  // button 3
  press(kUnfilteredAlt);  // never answered
  tick();
  // Joystick button 3 gives 127 + 3 = 130.
  EXPECT_EQ(first_pressed_key(true, true, 2), 130);
  press(kA);
  tick();
  // Button 3 is still down, so this also shows that the keyboard is searched before the joysticks.
  EXPECT_EQ(first_pressed_key(true, true, 1), kA);
}

// A quit request ends the wait with the key still down; otherwise a program asked to close would
// hang on a held key.
TEST_F(Queries, WaitForKeyReleaseEndsOnQuitRequest) {
  tick();
  press(kA);
  set_quit_request(true);
  wait_for_key_release();
  EXPECT_EQ(keyval(kA) & 1, 1);
  set_quit_request(false);
  // Released after a few polls: the wait samples until no key is down.
  static int polls;
  polls = 0;
  fakegfx::set_slot(&BackendProcs::io_pollkeyevents, [] {
    if (++polls == 3) dev.down[kA] = false;
  });
  wait_for_key_release();
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(keyval(kA), 0);
}

// After clearing, held keys keep only bit 1 and their held time starts again from 0. The next
// repeat is due at 500 + 55 = 555 ms and so fires in the tick ending at 560.
TEST_F(Queries, ClearkeysRestartsTheRepeatWait) {
  tick();
  press(kA);
  for (int i = 0; i < 40; i++) tick();  // 640 ms: repeating
  dev.buttons = dev.clicks = 1;
  tick();
  clearkeys();
  EXPECT_EQ(keyval(kA), 1);
  EXPECT_EQ(keyval(-1), 1);
  EXPECT_EQ(get_mouse_state().new_clicks, 0);
  std::vector<std::int32_t> at;
  for (std::int32_t t = 16; t <= 600; t += 16) {
    tick();
    if (keyval(kA) & 2) at.push_back(t);
  }
  EXPECT_EQ(at, (std::vector<std::int32_t>{560}));
}

// Of the 13 default mappings, the one of Ctrl and the two of Alt go, which leaves these 10 in
// their old order. Entries with control 0 are skipped as unmapped.
TEST_F(Queries, ResetKeyboardControlsDropsCtrlAndAlt) {
  reset_keyboard_controls();
  std::vector<std::int32_t> keys;
  for (const KeyControl& m : real_input().keyboard.mappings)
    if (m.control) keys.push_back(m.key);
  EXPECT_EQ(keys, (std::vector<std::int32_t>{72, 80, 75, 77, 57, 28, 1, 1, 1, 15}));
}

}  // namespace
