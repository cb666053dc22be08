/*
 * Tests the queued screen fade and the delayed song change, both counted down one tick at a time.
 * Song calls go through loop hooks into a log, and screen changes are told apart by recorded
 * sleeps and the library palette. The table tests queue an item, tick it several times and compare
 * what every tick did with a row, so the quiet ticks around the effect are checked as well.
 */
#include "game/play_queues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/world_test_util.h"
#include "graphics/draw/palette.h"
#include "graphics/input_fixture.h"
#include "script/scriptlog.h"

namespace {

std::vector<std::string> songs;
std::int32_t playing = -1;

class PlayQueues : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    make_start_pages();
    songs.clear();
    playing = -1;
    GameLoopHooks h;
    h.play_song_if_changed = [](std::int32_t song) { songs.push_back("play " + std::to_string(song)); };
    h.stop_current_song = [] { songs.push_back("stop"); };
    // Reads the variable at call time, so a test can change the playing song after the hooks are
    // set.
    h.song_is_playing = [](std::int32_t song) { return song == playing; };
    set_game_loop_hooks(h);
    ASSERT_TRUE(world.write_game_palette());
  }
  // What one step did to the screen: "apply" (the game's palette shown at
  // once), "fade in" (a timed fade to it) or "".
  template <class Step>
  std::string screen_change(Step step) {
    gfxtest::set_grey_master();
    flat_colour_state().shows_palette = false;
    fakegfx::sleeps.clear();
    step();
    // A recorded sleep marks a timed fade and decides first; only without one does an altered
    // palette entry 1 count as an apply.
    if (!fakegfx::sleeps.empty()) return "fade in";
    return library_master_palette()[1] == RGBcolor{1, 1, 1, 255} ? "" : "apply";
  }
  worldtest::WorldScope world;
};

struct FadeCase {
  const char* what;
  std::int32_t count, mode;
  std::string at_queue;
  std::vector<std::string> per_tick;
};

TEST_F(PlayQueues, AQueuedFadeInCountsDownThenFades) {
  // With a count of 2 the first tick shows nothing, the second applies the palette, the third
  // fades and the fourth finds nothing queued. A count of 0 applies at queue time, and a negative
  // one fades without any apply.
  const FadeCase cases[] = {
      {"at once", 0, 0, "apply", {"fade in", ""}},
      {"one tick", 1, -1, "", {"apply", "fade in", ""}},
      {"two ticks", 2, 0, "", {"", "apply", "fade in", ""}},
      {"negative", -3, 0, "", {"fade in", ""}},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(screen_change([&] { queue_fade_in(c.count, c.mode); }), c.at_queue);
    const QueuedFadeIn& fade = play_state().queued_fade_in;
    EXPECT_TRUE(fade.pending);
    EXPECT_EQ(fade.count, c.count);
    EXPECT_EQ(fade.mode, c.mode);
    std::vector<std::string> seen;
    for (std::size_t t = 0; t < c.per_tick.size(); ++t) seen.push_back(screen_change(tick_fade_in));
    EXPECT_EQ(seen, c.per_tick);
    EXPECT_FALSE(fade.pending);
  }
}

TEST_F(PlayQueues, TheFadeInIsLoggedAndSamplesInputWithoutText) {
  script_log_on() = true;
  script_log_path() = world.tmp->file("script_log.txt");
  SETKEYS(true);
  ASSERT_TRUE(text_input_enabled());
  queue_fade_in(1, 0);
  tick_fade_in();
  EXPECT_TRUE(text_input_enabled());
  // A count of 1 spends its first tick on the palette alone, so nothing is logged until the
  // second.
  EXPECT_EQ(testkit::read_file(script_log_path()), testkit::Bytes{});
  tick_fade_in();
  EXPECT_FALSE(text_input_enabled());
  EXPECT_EQ(testkit::read_file(script_log_path()), testkit::bytes_of("\r\nFading in the screen"));
  script_log_on() = false;
}

struct SongCase {
  const char* what;
  std::int32_t countdown, song;
  std::int32_t already_playing;
  std::vector<std::vector<std::string>> per_tick;
};

TEST_F(PlayQueues, TheDelayedSongChangesWhenItsCountdownPassesOne) {
  using V = std::vector<std::string>;
  // A countdown of 2 is silent on the first tick and acts on the second. Song -1 means stop, and a
  // song that is already playing uses up its countdown without a call.
  const SongCase cases[] = {
      {"two ahead", 2, 5, -1, {V{}, V{"play 5"}, V{}}},
      {"stop", 2, -1, 3, {V{}, V{"stop"}, V{}}},
      {"next tick", 1, 4, -1, {V{"play 4"}, V{}}},
      {"already playing", 2, 5, 5, {V{}, V{}, V{}}},
      {"none", 0, 5, -1, {V{}, V{}}},
  };
  for (const SongCase& c : cases) {
    SCOPED_TRACE(c.what);
    playing = c.already_playing;
    queue_delayed_song(c.countdown, c.song);
    std::vector<std::vector<std::string>> seen;
    for (std::size_t t = 0; t < c.per_tick.size(); ++t) {
      songs.clear();
      tick_delayed_song();
      seen.push_back(songs);
    }
    EXPECT_EQ(seen, c.per_tick);
    EXPECT_EQ(play_state().delayed_song.countdown, 0);
  }
}

}  // namespace
