// Recording, replay and macros end to end: the backend's key reads scripted,
// every tick sampled by SETKEYS with its global hotkeys.
#include <gtest/gtest.h>

#include <deque>

#include "core/random.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/replay_test_util.h"
#include "graphics/screens/hosttools.h"

using namespace fakegfx;
using replaytest::ReplayTest;

namespace {

using Lines = std::vector<std::string>;

// What the backend reports at the next io_keybits: 1 down, 2 pressed since
// the last read.
std::array<std::int32_t, 128> backend_keys;
std::deque<std::int32_t> menu_answers;
Lines seen;

enum : std::int32_t { scA = 30, scS = 31, scF11 = 87, scLShift = 42, scCtrl = 29, scUp = 72, scPause = 118 };

class Sampled : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    backend_keys.fill(0);
    menu_answers.clear();
    seen.clear();
    install_input_hooks();
    set_slot(&BackendProcs::io_keybits, [](std::int32_t* keys) {
      std::copy(backend_keys.begin(), backend_keys.end(), keys);
      // The pressed-since bit goes once read.
      for (std::int32_t& k : backend_keys) k &= 1;
    });
    HostToolHooks t;
    t.multiple_choice_menu = [](const std::string& caption, const std::vector<std::string>&, std::int32_t,
                                std::int32_t esc, const std::string&, const std::string&) {
      seen.push_back("menu " + caption.substr(0, caption.find('\n')));
      // The menu samples input as it waits, the hotkey still down.
      SETKEYS(false);
      if (menu_answers.empty()) return esc;
      std::int32_t a = menu_answers.front();
      menu_answers.pop_front();
      return a;
    };
    set_host_tool_hooks(t);
    MessageHooks m = message_hooks();
    m.notification = [](const std::string& text) {
      seen.push_back(text + (replaying_input() ? " replaying" : "") + (recording_input() ? " recording" : "") +
                     (replay_paused() ? " replay paused" : "") + (recording_paused() ? " recording paused" : ""));
      return 0;
    };
    set_message_hooks(m);
    set_macro_file(dir.file("macro.mvlkeys"));
  }
  void press(std::int32_t key) { backend_keys[std::size_t(key)] = 3; }
  void release(std::int32_t key) { backend_keys[std::size_t(key)] = 0; }
  void tick() {
    fakegfx::now += 0.016;
    SETKEYS(false);
  }
};

// A play-through recorded tick by tick replays the same key states, key
// repeats and random numbers, whatever the real keyboard does meanwhile.
TEST_F(Sampled, APlayThroughReplaysTheSameInput) {
  begin_input_recording(file);
  std::vector<std::vector<std::int32_t>> states;
  std::vector<std::int32_t> up_values;
  std::vector<double> drawn;
  for (int i = 0; i < 60; i++) {
    if (i == 2) press(scUp);  // held 40 ticks: repeats from 560 ms
    if (i == 42) release(scUp);
    if (i == 45 || i == 50) backend_keys[scA] = 2;  // pressed and released between ticks
    if (i == 46) press(scS);
    if (i == 47) release(scS);
    tick();
    states.push_back(real_input().keyboard.keybits);
    up_values.push_back(keyval(scUp));
    drawn.push_back(random_unit());
  }
  end_input_recording("", ErrorLevel::LogOnly);
  EXPECT_GE(std::count(up_values.begin(), up_values.end(), 3), 2);

  seed_random(99.0);
  begin_input_replay(file, 1);
  press(scS);  // real keys don't reach the replayed input
  for (std::size_t i = 0; i + 10 < states.size(); i++) {
    SCOPED_TRACE("tick " + std::to_string(i));
    tick();
    ASSERT_TRUE(replaying_input());
    EXPECT_EQ(replayed_input().keyboard.keybits, states[i]);
    EXPECT_EQ(keyval(scUp), up_values[i]);
    EXPECT_EQ(random_unit(), drawn[i]);
  }
  // The idle ticks at the end were never written: the file ends first.
  for (int i = 0; i < 3; i++) tick();
  EXPECT_FALSE(replaying_input());
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "The end of the playback file was reached."));
}

// A key held across the pause replays as it was recorded, and nothing
// pressed during the popup reaches the file.
TEST_F(Sampled, PauseSuspendsWhateverRunsAndLeavesNoTrace) {
  static std::function<void()> during_popup;
  during_popup = [] {
    backend_keys[scS] = 3;
    SETKEYS(false);
    backend_keys[scS] = 0;
  };
  MessageHooks m = message_hooks();
  m.notification = [](const std::string& text) {
    seen.push_back(text + (recording_paused() ? " recording paused" : "") + (replay_paused() ? " replay paused" : ""));
    during_popup();
    return 0;
  };
  set_message_hooks(m);
  begin_input_recording(file);
  std::vector<std::vector<std::int32_t>> states;
  auto recorded_tick = [&] {
    tick();
    states.push_back(real_input().keyboard.keybits);
  };
  press(scA);
  recorded_tick();
  press(scPause);
  recorded_tick();
  EXPECT_TRUE(recording_input());
  EXPECT_EQ(real_input().keyboard.keybits[scS], 0);
  release(scPause);
  recorded_tick();
  recorded_tick();
  release(scA);
  recorded_tick();
  end_input_recording("", ErrorLevel::LogOnly);
  EXPECT_EQ(seen, (Lines{"Replaying/recording is PAUSED recording paused"}));
  // The popup's own sample is this tick's length.
  Lines lines = read_mvlkeys(file);
  EXPECT_EQ(Lines(lines.begin() + 2, lines.end()),
            (Lines{"0 255 30=7 x=61", "1 0 30=1 118=1", "2 16 118=0", "3 16", "4 16 30=0"}));

  seen.clear();
  during_popup = [] {};
  begin_input_replay(file, 1);
  for (std::size_t i = 0; i < states.size(); i++) {
    tick();
    EXPECT_EQ(replayed_input().keyboard.keybits, states[i]) << "tick " << i;
    if (i == 1) {
      press(scPause);
      tick();
      release(scPause);
      break;
    }
  }
  EXPECT_TRUE(replaying_input());
  EXPECT_EQ(seen, (Lines{"Replaying/recording is PAUSED replay paused"}));
}

TEST_F(Sampled, MacroRecordedAndPlayedWithTheHotkeys) {
  // Shift+F11: the menu, "Start recording macro".
  menu_answers = {2};
  press(scLShift);
  press(scF11);
  tick();
  EXPECT_EQ(seen, (Lines{"menu Macro Recording & Replay"}));
  EXPECT_TRUE(recording_input());
  release(scLShift);
  release(scF11);
  tick();
  press(scA);
  tick();
  release(scA);
  tick();
  // Shift+F11 again ends it.
  press(scLShift);
  press(scF11);
  tick();
  EXPECT_FALSE(recording_input());
  EXPECT_EQ(overlay_message().text, "Recorded macro, Shift/Ctrl+F11 to play");
  release(scLShift);
  release(scF11);
  tick();
  Lines lines = read_mvlkeys(macro_file());
  // The recording starts inside the first tick, after the menu sampled it.
  EXPECT_EQ(Lines(lines.begin() + 2, lines.end()),
            (Lines{"0 0 42=1 87=1 97=1", "1 16 42=0 87=0 97=0", "2 16 30=7 x=61", "3 16 30=0"}));

  // Ctrl+F11, "Play back last recorded macro", then Ctrl+F11 ends it early.
  menu_answers = {3};
  press(scCtrl);
  press(scF11);
  tick();
  EXPECT_TRUE(replaying_input());
  release(scCtrl);
  release(scF11);
  for (int i = 0; i < 3; i++) tick();
  EXPECT_EQ(replayed_input().keyboard.keybits[scA], 7);
  press(scCtrl);
  press(scF11);
  tick();
  EXPECT_FALSE(replaying_input());
  EXPECT_EQ(overlay_message().text, "Ended macro playback early");
  EXPECT_EQ(seen, (Lines{"menu Macro Recording & Replay", "menu Macro Recording & Replay"}));
}

TEST_F(Sampled, TheCommandLineOptionsStartThem) {
  EXPECT_EQ(allmodex_setoption("recordinput", file), 2);
  EXPECT_TRUE(recording_input());
  press(scA);
  tick();
  end_input_recording("", ErrorLevel::LogOnly);
  EXPECT_EQ(allmodex_setoption("replayinput", file), 2);
  EXPECT_TRUE(replaying_input());
  tick();
  EXPECT_EQ(keyval(scA), 7);
}

}  // namespace
