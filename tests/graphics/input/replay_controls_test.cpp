/*
 * Checks what the player can do while a replay or recording runs: change speed, toggle the
 * overlay, open help or the stop menu, interrupt with a key press, and pause. The fixture starts a
 * three-tick replay, and its hooks append to the global seen log, often with state_text() so that
 * the state during a popup can be compared with the state after it. Tests set keys or controls on
 * the real input with trigger() and then call the function under test. The Interrupting fixture
 * instead scripts the backend's own reads, which INTERRUPTING_KEYPRESS() uses.
 */
#include <gtest/gtest.h>

#include "graphics/pages/gfxlib.h"
#include "graphics/replay_test_util.h"
#include "graphics/screens/hosttools.h"

using namespace fakegfx;
using replaytest::ReplayTest;

namespace {

using Lines = std::vector<std::string>;

// What the tools' hooks saw.
struct Seen {
  Lines calls;
  std::int32_t menu_answer = 0;
  // Run from within the help viewer hook when set, which gives a test a way to call back into the
  // code while a popup is open.
  std::function<void()> inside;
};
Seen seen;

// Gives one comparable line such as "paused speed 1.000000 overlay [text]". std::to_string prints
// a double with six decimals, so the expected strings need them too. It knows only about replays:
// a running recording reads as "idle".
std::string state_text() {
  return std::string(replaying_input() ? "replaying" : replay_paused() ? "paused" : "idle") + " speed " + std::to_string(replay_speed()) +
         (position_overlay_shown() ? " overlay" : "") + " [" + overlay_message().text + "]";
}

class ReplayControls : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    seen = Seen{};
    HostToolHooks t;
    t.help_viewer = [](const std::string& key) {
      seen.calls.push_back("help " + key + ": " + state_text());
      if (seen.inside) seen.inside();
    };
    t.multiple_choice_menu = [](const std::string& caption, const std::vector<std::string>& choices,
                                std::int32_t def, std::int32_t esc, const std::string& help,
                                const std::string&) {
      std::string text = "menu " + caption;
      for (const std::string& c : choices) text += " |" + c;
      seen.calls.push_back(text + " def " + std::to_string(def) + " esc " + std::to_string(esc) + " help '" +
                           help + "': " + state_text());
      return seen.menu_answer;
    };
    t.push_modal_palette = [] { seen.calls.push_back("push"); };
    t.pop_modal_palette = [] { seen.calls.push_back("pop"); };
    set_host_tool_hooks(t);
    GfxLibHooks g = gfxlib_hooks();
    g.SETKEYS = [](bool text) { seen.calls.push_back(std::string("SETKEYS ") + (text ? "on" : "off")); };
    // Only logs the code and returns, so the test carries on after an exit request and can check
    // what follows.
    g.exit_program = [](std::int32_t code) { seen.calls.push_back("exit " + std::to_string(code)); };
    set_gfxlib_hooks(g);
    write_mvlkeys(file, {"0 16 30=7", "1 16 30=1", "2 16 30=0"});
    begin_input_replay(file, 1);
    // Drops the messages from starting the replay, so each test sees only those it causes.
    sink.clear();
  }
  // A key or control triggered on the real input for this tick, or not.
  void trigger(std::int32_t code, bool on = true) {
    // Negative codes are controls and the rest are scancodes. The state stays set until trigger()
    // is called with false, so repeated REPLAY_CONTROLS() calls each see a new trigger.
    InputState& real = real_input();
    if (code < 0)
      real.controls[code] = on ? 3 : 0;
    else
      real.keyboard.keybits[std::size_t(code)] = on ? 7 : 0;
  }
};

TEST_F(ReplayControls, SpeedStaysWithinItsLimits) {
  trigger(-4);
  // From speed 1 it takes three halvings to reach 0.125; the other three calls must leave it
  // there.
  for (int i = 0; i < 6; i++) REPLAY_CONTROLS();
  EXPECT_EQ(replay_speed(), 0.125);
  EXPECT_TRUE(position_overlay_shown());
  trigger(-4, false);
  trigger(-5);
  std::vector<double> speeds;
  // Doubling from 0.125 gives 0.25 first and reaches 512 at the twelfth call, index 11, as 0.125 *
  // 4096 = 512. The last two calls check that it goes no higher.
  for (int i = 0; i < 14; i++) {
    REPLAY_CONTROLS();
    speeds.push_back(replay_speed());
  }
  EXPECT_EQ(speeds.front(), 0.25);
  EXPECT_EQ(speeds[11], 512.0);
  EXPECT_EQ(speeds.back(), 512.0);
  // The Left control is the real input's, not the replayed one's.
  trigger(-5, false);
  replayed_input().controls[-4] = 3;
  REPLAY_CONTROLS();
  EXPECT_EQ(replay_speed(), 512.0);
}

TEST_F(ReplayControls, SpaceTogglesThePositionOverlay) {
  trigger(57);
  std::vector<bool> shown;
  for (int i = 0; i < 3; i++) {
    REPLAY_CONTROLS();
    shown.push_back(position_overlay_shown());
  }
  // The overlay is already on when a replay begins, so the first toggle hides it.
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
}

TEST_F(ReplayControls, HelpPausesTheReplayAndSamplesOnce) {
  set_replay_speed(4.0);
  overlay_message().text = "old";
  trigger(59);
  REPLAY_CONTROLS();
  // While help is open the replay is paused at speed 1, with the overlay and its text gone. The
  // one SETKEYS call comes after the viewer has closed.
  EXPECT_EQ(seen.calls, (Lines{"help share_replay: paused speed 1.000000 []", "SETKEYS off"}));
  // The overlay is back but the speed stays 1 rather than returning to 4, unlike the stop menu,
  // which restores the old speed on resume.
  EXPECT_EQ(state_text(), "replaying speed 1.000000 overlay []");
}

TEST_F(ReplayControls, TheMenuResumesOrEnds) {
  struct {
    std::int32_t answer;
    Lines calls;
    std::string after;
  } cases[] = {
      {0, {"push", "menu Stop replaying recorded input? |Resume Replay |End Replay def 0 esc 0 help '': paused speed 1.000000 overlay []", "pop"},
       "replaying speed 8.000000 overlay []"},
      {1, {"push", "menu Stop replaying recorded input? |Resume Replay |End Replay def 0 esc 0 help '': paused speed 1.000000 overlay []", "pop"},
       "idle speed 1.000000 [Playback cancelled.]"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // The second case ends its replay and the first leaves one running, so every case starts
    // afresh. The speed is set after the start, so that 8 is what the menu has to suspend and, on
    // resume, bring back.
    begin_input_replay(file, 1);
    sink.clear();
    seen.calls.clear();
    seen.menu_answer = c.answer;
    set_replay_speed(8.0);
    trigger(-9);
    REPLAY_CONTROLS();
    EXPECT_EQ(seen.calls, c.calls);
    EXPECT_EQ(state_text(), c.after);
    EXPECT_FALSE(replay_paused());
  }
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "Playback cancelled."));
}

TEST_F(ReplayControls, ReentryIsAnEngineBug) {
  // The help key is still down when the viewer calls back, so without the guard each call would
  // open help again and recurse.
  seen.inside = [] { REPLAY_CONTROLS(); };
  trigger(59);
  REPLAY_CONTROLS();
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "REPLAY_CONTROLS: Reentry shouldn't happen"));
  // The guard is down again afterwards.
  sink.clear();
  // With the callback gone, the key opens help once more in the ordinary way, and an empty sink
  // shows that the guard no longer objects.
  seen.inside = nullptr;
  REPLAY_CONTROLS();
  EXPECT_TRUE(sink.empty());
}

// The backend's key and mouse reads, scripted.
std::array<std::int32_t, 128> backend_keys;
std::int32_t backend_clicks;

class Interrupting : public ReplayControls {
 protected:
  void SetUp() override {
    ReplayControls::SetUp();
    backend_keys.fill(0);
    backend_clicks = 0;
    // The backend's reads are scripted rather than the real input, because INTERRUPTING_KEYPRESS()
    // asks the backend directly and leaves the sampled state alone. The state sits at file scope
    // because these lambdas capture nothing.
    set_slot(&BackendProcs::io_keybits, [](std::int32_t* keys) {
      std::copy(backend_keys.begin(), backend_keys.end(), keys);
    });
    set_slot(&BackendProcs::io_mousebits, [](std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                                             std::int32_t* clicks) { *clicks = backend_clicks; });
  }
};

TEST_F(Interrupting, APressEndsTheReplayOrRecording) {
  struct {
    const char* name;
    std::vector<std::pair<int, int>> keys;
    std::int32_t clicks;
    bool answer;
  } cases[] = {
      {"nothing", {}, 0, false},
      {"held only", {{30, 1}, {57, 1}}, 0, false},
      {"key press", {{30, 3}}, 0, true},
      {"released between reads", {{1, 2}}, 0, true},
      {"click", {}, 4, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend_keys.fill(0);
    for (auto [k, v] : c.keys) backend_keys[std::size_t(k)] = v;
    backend_clicks = c.clicks;
    begin_input_replay(file, 1);
    sink.clear();
    EXPECT_EQ(INTERRUPTING_KEYPRESS(), c.answer);
    EXPECT_EQ(replaying_input(), !c.answer);
    EXPECT_EQ(sink.has(ErrorLevel::ErrorLine, "Replay ended by interrupting keypress"), c.answer);
    // The sampled input is not touched.
    EXPECT_EQ(real_input().keyboard.keybits[30], 0);
  }
  end_input_replay("", ErrorLevel::LogOnly);
  begin_input_recording(dir.file("rec.mvlkeys"));
  // The click from the last case is still scripted, so it is what interrupts the recording here.
  EXPECT_TRUE(INTERRUPTING_KEYPRESS());
  EXPECT_FALSE(recording_input());
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "Recording ended by interrupting keypress"));
  EXPECT_TRUE(seen.calls.empty());
}

TEST_F(Interrupting, EmergencyExit) {
  // Keys 73 and 81 need only be held, but key 1 must have its pressed bit: with 1 nothing happens,
  // with 3 the exit hook is called.
  backend_keys[73] = 1;
  backend_keys[81] = 1;
  backend_keys[1] = 1;
  INTERRUPTING_KEYPRESS();
  EXPECT_TRUE(seen.calls.empty());
  backend_keys[1] = 3;
  INTERRUPTING_KEYPRESS();
  EXPECT_EQ(seen.calls, (Lines{"exit 0"}));
  EXPECT_TRUE(get_quit_request());
  // The keys are up, yet exit is called again, because the quit request stays set once made.
  backend_keys.fill(0);
  INTERRUPTING_KEYPRESS();
  EXPECT_EQ(seen.calls, (Lines{"exit 0", "exit 0"}));
}

// The global Pause key suspends whichever runs for its popup and resumes it.
TEST_F(ReplayControls, PauseSuspendsForThePopup) {
  static Lines popups;
  popups.clear();
  MessageHooks m = message_hooks();
  m.notification = [](const std::string& text) {
    // The recording state is added here because state_text() doesn't show it.
    popups.push_back(text + ": " + state_text() + (recording_input() ? " recording" : recording_paused() ? " recording paused" : ""));
    return 0;
  };
  set_message_hooks(m);
  GfxLibHooks g = gfxlib_hooks();
  g.real_keyval = [](std::int32_t key) { return real_input().keyboard.keybits[std::size_t(key)]; };
  set_gfxlib_hooks(g);
  trigger(118);
  check_global_hotkeys();
  EXPECT_TRUE(replaying_input());
  // A recording is refused while a replay exists, so the replay has to end first. The Pause key
  // stays triggered for the second call.
  end_input_replay("", ErrorLevel::LogOnly);
  begin_input_recording(dir.file("rec.mvlkeys"));
  check_global_hotkeys();
  EXPECT_TRUE(recording_input());
  EXPECT_EQ(popups, (Lines{"Replaying/recording is PAUSED: paused speed 1.000000 overlay []",
                           "Replaying/recording is PAUSED: idle speed 1.000000 overlay [] recording paused"}));
}

}  // namespace
