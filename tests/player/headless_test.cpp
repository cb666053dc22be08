// The headless run's frame limit, its state dump and the screens that
// answer at once.
#include "player/headless.h"

#include <gtest/gtest.h>

#include <string>

#include "core/filesys.h"
#include "core/messages.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "gamedata/session.h"
#include "graphics/graphics_state.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "platform/platform.h"
#include "player/player_state.h"
#include "script/engine_hooks.h"
#include "script/interpreter.h"
#include "script/script_state.h"

namespace {

void reset_all() {
  reset_platform_library();
  reset_player_state();
  reset_game_floor_state();
  reset_script_state();
  reset_graphics_state();
  testkit::reset_through_core();
}

class Headless : public ::testing::Test {
 protected:
  Headless() { reset_all(); }
  ~Headless() override { reset_all(); }
  testkit::TempDir dir_;
};

TEST_F(Headless, TheRunEndsAfterTheFrameLimitAndNotBefore) {
  set_end_after(3);
  EXPECT_FALSE(headless_frame_shown(false));
  EXPECT_FALSE(headless_frame_shown(true));
  EXPECT_FALSE(headless_end_requested());
  EXPECT_TRUE(headless_frame_shown(true));
  EXPECT_TRUE(headless_end_requested());
}

TEST_F(Headless, WithoutALimitNoFrameEndsTheRun) {
  for (int i = 0; i < 50; i++) EXPECT_FALSE(headless_frame_shown(true));
  EXPECT_FALSE(headless_end_requested());
}

TEST_F(Headless, TheDumpListsItsKeysInOrderWithTheGlobalsThatAreNotZero) {
  set_state_dump("dump.txt", dir_.path());
  set_tmpdir_path("/t/run.tmp/");
  hero_motion()[0].xgo = -20;
  hero_motion()[0].ygo = 20;
  cats()[0].dir = 3;
  set_script_global(7, 1234);
  set_script_global(50000, -1);
  note_title_shown();
  headless_frame_shown(false);
  headless_frame_shown(true);
  headless_tick_ran();
  write_headless_outputs();
  const std::string dump = testkit::read_text(dir_.file("dump.txt"));
  const std::string head =
      "frames = 2\nticks = 1\ntitle_shown = 1\nnew_game = 0\nleader_xgo = -20\nleader_ygo = 20\n"
      "leader_facing = 3\nglobal 7 = 1234\nglobal 50000 = -1\ntick_ms = ";
  EXPECT_EQ(dump.substr(0, head.size()), head) << dump;
  EXPECT_NE(dump.find("\ntmpdir = /t/run.tmp/\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\nfirst_game_frame_time = "), std::string::npos) << dump;
  EXPECT_EQ(dump.find('\r'), std::string::npos);
}

TEST_F(Headless, TheDumpKeepsTheStateTheGameWasQuitWith) {
  set_state_dump(dir_.file("dump.txt"), "/elsewhere");
  set_script_global(7, 1234);
  take_headless_state_snapshot();
  set_script_global(7, 0);
  write_headless_outputs();
  const std::string dump = testkit::read_text(dir_.file("dump.txt"));
  EXPECT_NE(dump.find("\nglobal 7 = 1234\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("first_game_frame_time"), std::string::npos) << "no game frame was shown";

  // A game played after it shows its own state.
  headless_frame_shown(true);
  write_headless_outputs();
  EXPECT_EQ(testkit::read_text(dir_.file("dump.txt")).find("global 7"), std::string::npos);
}

int g_dialogs = 0;
void count_dialog(const std::string&, std::int32_t) { g_dialogs++; }

TEST_F(Headless, WaitingScreensAnswerAtOnceOnlyInHeadlessMode) {
  ScriptEngineHooks s = script_engine_hooks();
  s.script_error_dialog = count_dialog;
  set_script_engine_hooks(s);
  install_headless_answers();
  g_dialogs = 0;
  script_engine_hooks().script_error_dialog("an error", 7);
  EXPECT_EQ(g_dialogs, 1) << "a windowed run keeps its dialog";

  begin_headless_mode();
  install_headless_answers();
  testkit::MessageSinkScope sink;
  script_engine_hooks().script_error_dialog("an error", 7);
  EXPECT_EQ(g_dialogs, 1) << "the dialog is not opened";
  EXPECT_EQ(message_hooks().notification("Unrecognised commandline argument x ignored"), 0);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Unrecognised commandline argument x ignored"));
}

}  // namespace
