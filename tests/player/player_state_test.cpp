/*
 * Checks that calls made through the lower floors' hook tables reach the player once its hooks are
 * installed: the game path, the editor flag, messages, the music volume and the orderly end. The
 * fixture gives each test its own temporary base and log, and resets the shared global state
 * before and after. Tests that install every floor do so inside a limited run and judge its result
 * afterwards; the audio test installs just the player's hooks, directly in its body.
 */
#include "player/player_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "core/debuglog.h"
#include "core/env_scope.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "game/game_floor.h"
#include "game/program_paths.h"
#include "game/state/audio.h"
#include "gamedata/session.h"
#include "graphics/graphics_state.h"
#include "graphics/pages/gfxlibhooks.h"
#include "kit/limited_run.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "platform/hosthooks.h"
#include "platform/music/music.h"
#include "player/player_main.h"
#include "script/script_state.h"

namespace {

void reset_all() {
  reset_player_state();
  reset_game_floor_state();
  reset_script_state();
  reset_graphics_state();
  testkit::reset_through_core();
}

// A run's tmpdir under a base of its own: the lower floors' defaults end the
// process without touching it, the player's orderly end deletes it.
class PlayerHooks : public ::testing::Test {
 protected:
  PlayerHooks() : base_(dir_.file("base")), env_("TMPDIR", base_) {
    reset_all();
    EXPECT_EQ(::mkdir(base_.c_str(), 0700), 0);
    set_log_dir(dir_.path());
    start_new_log("Loading game");
  }
  // The body runs before the members are destroyed, so the state is reset while env_ and dir_
  // still exist.
  ~PlayerHooks() override { reset_all(); }

  // The order of these three matters: base_ is built from dir_, and env_ from base_.
  testkit::TempDir dir_;
  std::string base_;
  EnvScope env_;
};

// Start-up's whole install, so that a floor installed after the player that
// took a slot back would show here too.
TEST_F(PlayerHooks, StartUpLeavesTheLowerFloorsAskingThePlayer) {
  testkit::LimitedRun run = testkit::run_limited_checks([] {
    install_every_floor();
    // Set after the install, and the flag flipped between two calls, so the hooks pass only if
    // they read program_paths() when called.
    program_paths().game_path = "/games/quest.rpg";
    program_paths().editor_mode = true;
    EXPECT_EQ(gfxlib_hooks().game_source_path(), "/games/quest.rpg");
    EXPECT_TRUE(backend_host_hooks().running_under_editor());
    program_paths().editor_mode = false;
    EXPECT_FALSE(backend_host_hooks().running_under_editor());
    testkit::MessageSinkScope sink;
    gamedata_hooks().slice_popup_message("The scripts in this game appear to be corrupt.");
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                   {ErrorLevel::LogOnly, "The scripts in this game appear to be corrupt."}}));
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

// The world's songs and effects reach the music backend only through the
// audio hooks the player fills; without audio open nothing is loaded.
TEST_F(PlayerHooks, TheWorldsAudioGoesToTheMusicBackend) {
  reset_music_state();
  install_player_hooks();
  set_music_volume(0.25f);
  EXPECT_FLOAT_EQ(music_get_volume(), 0.25f);
  EXPECT_FLOAT_EQ(get_music_volume(), 0.25f);
  EXPECT_EQ(game_audio_hooks().sound_slot_with_id(3), -1);
  EXPECT_FLOAT_EQ(game_audio_hooks().sound_slot_volume(0), -1.0f);
  reset_player_state();
  // With the player's state reset the setter no longer reaches the backend, which keeps 0.25
  // instead of taking 0.5.
  set_music_volume(0.5f);
  EXPECT_FLOAT_EQ(music_get_volume(), 0.25f);
  reset_music_state();
}

TEST_F(PlayerHooks, EveryEndingSlotEndsThroughTheOrderlyEnd) {
  struct Case {
    const char* slot;
    std::function<void()> call;
    int status;
  };
  const Case cases[] = {
      {"MessageHooks::cleanup_and_terminate", [] { message_hooks().cleanup_and_terminate(false, 4); }, 4},
      {"GfxLibHooks::exit_program 0", [] { gfxlib_hooks().exit_program(0); }, 0},
      {"GfxLibHooks::exit_program 3", [] { gfxlib_hooks().exit_program(3); }, 3},
      {"GfxLibHooks::print_message_and_exit", [] { gfxlib_hooks().print_message_and_exit("said\r\n", 0); }, 0},
  };
  for (const Case& c : cases) {
    // Chosen anew for each case, since the run before should have deleted its own; the path is
    // copied before the run so it can be checked afterwards.
    set_tmpdir_path(find_temp_dir());
    const std::string tmpdir = tmpdir_path();
    testkit::LimitedRun run = testkit::run_limited([&c] {
      install_every_floor();
      c.call();
      // Reached only if the slot comes back instead of ending the run; 99 matches no expected
      // status, so the code check then fails.
      return 99;
    });
    EXPECT_TRUE(run.returned) << c.slot << ": " << run.how;
    EXPECT_EQ(run.code, c.status) << c.slot;
    EXPECT_FALSE(is_directory(tmpdir)) << c.slot << " left the run's tmpdir";
  }
}

}  // namespace
