// The play-time clock: one second a call at most, the carries, the day cap,
// a clock that goes back, a save's out-of-range counts, the hourly keep-alive
// mark; and play time as text.
#include "game/state/play_time.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "core/filesys.h"
#include "game/loop_hooks.h"
#include "game/world_test_util.h"
#include "gamedata/session.h"
#include "graphics/pages/timing.h"
#include "kit/fixtures.h"

namespace {

// The time that the clock installed by the fixture returns, in seconds. Tests move it by hand.
double g_now = 0;

using Clock = std::array<std::int32_t, 4>;  // days, hours, minutes, seconds

struct PlayTime : ::testing::Test {
  worldtest::WorldScope world;
  PlayTime() {
    set_tick_clock({[] { return g_now; }, [](std::int32_t) {}});
    install_game_hooks();
  }
  // Puts an empty clock back, so that later tests do not read g_now.
  ~PlayTime() override { set_tick_clock({}); }
  void set(const Clock& c) {
    // Words 51 to 54 hold days, hours, minutes and seconds in that order.
    for (int i = 0; i < 4; ++i) gen()[51 + i] = c[std::size_t(i)];
  }
  Clock read() const { return {gen()[51], gen()[52], gen()[53], gen()[54]}; }
  void call_at(double when) {
    g_now = when;
    game_loop_hooks().update_playtime();
  }
};

struct Case {
  const char* what;
  Clock start;
  std::vector<double> calls;  // the clock's reading at each call
  Clock end;
};

// In the largest-counts case, INT_MAX seconds plus one are 35791394 minutes and 8 seconds. Adding
// those minutes to INT_MAX already passes 32 bits, so the carries need a wider type. They end at
// 21 minutes, 12 hours and far more days than the cap of 32767.
const Case kCases[] = {
    {"a second later carries into a new day", {0, 23, 59, 59}, {5000.0}, {1, 0, 0, 0}},
    {"two calls within one second count once", {0, 0, 0, 0}, {5000.1, 5000.9}, {0, 0, 0, 1}},
    {"time without calls is not made up", {0, 0, 0, 0}, {5000, 5001, 5100}, {0, 0, 0, 3}},
    {"a clock gone back more than an hour counts", {0, 0, 0, 0}, {5000, 1000}, {0, 0, 0, 2}},
    {"a clock gone back less than an hour waits", {0, 0, 0, 0}, {5000, 4000}, {0, 0, 0, 1}},
    {"days stop at 32767", {32767, 23, 59, 59}, {5000}, {32767, 0, 0, 0}},
    {"a save's largest counts carry in one call", {0, INT_MAX, INT_MAX, INT_MAX}, {5000}, {32767, 12, 21, 8}},
    {"a save's too many seconds carry at once", {2, 3, 4, 125}, {5000, 5000.5}, {2, 3, 6, 6}},
};

TEST_F(PlayTime, CountsOneSecondACallAtMostAndCarries) {
  for (const Case& c : kCases) {
    // Forgets when the last second was counted. Without it, a case starting at 5000 could be
    // judged against the previous case's time.
    reset_play_time_state();
    set(c.start);
    for (double when : c.calls) call_at(when);
    EXPECT_EQ(read(), c.end) << c.what;
  }
}

TEST_F(PlayTime, TheKeepAliveMarkIsWrittenWhenAnHourIsCarried) {
  const std::string mark = tmpdir_path() + "keepalive.tmp";
  set({0, 0, 58, 59});
  call_at(5000);
  EXPECT_FALSE(testkit::file_exists(mark)) << "a minute is carried, not an hour";
  set({0, 0, 59, 59});
  // The clock has to move on a full second, or this call would count nothing and carry no hour.
  call_at(5001);
  EXPECT_TRUE(testkit::file_exists(mark));
  EXPECT_EQ(read(), (Clock{0, 1, 0, 0}));
}

// Each unit carries its own trailing space, so the text ends in one unless it is empty.
TEST(PlayTimeText, NamesEachUnitAboveZero) {
  worldtest::WorldScope world;
  EXPECT_EQ(playtime_text(0, 1, 1), "1 hour 1 minute ");
  EXPECT_EQ(playtime_text(2, 0, 0), "2 days ");
  EXPECT_EQ(playtime_text(0, 0, 0), "");
  EXPECT_EQ(playtime_text(1, 5, 0), "1 day 5 hours ");
}

}  // namespace
