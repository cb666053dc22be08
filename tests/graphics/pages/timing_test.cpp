#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/fake_backend.h"

using namespace fakegfx;

namespace {

class Timing : public GfxTest {};

TEST_F(Timing, TickRateFollowsSpeedFactorAndRunfast) {
  schedule_tick(16.666, 0);
  EXPECT_NEAR(tick_rate(), 1000.0 / 16.666, 1e-9);
  EXPECT_NEAR(tick_rate(), 60.0024, 1e-4);
  set_speed_factor(6.0);
  schedule_tick(16.666, 0);
  EXPECT_NEAR(tick_rate(), 360.0144, 1e-3);
  set_speed_factor(1.0);
  // runfast: the period is 0.001 ms whatever was asked.
  set_speed_control(false);
  schedule_tick(200, 0);
  EXPECT_DOUBLE_EQ(tick_rate(), 1e6);
  EXPECT_NEAR(next_tick_time(), now + 1.5e-6, 1e-9);
}

TEST_F(Timing, RunfastWaitNeverSleeps) {
  set_speed_control(false);
  for (int i = 0; i < 20; i++) {
    schedule_tick(16, 0);
    now += 0.0001;  // the frame's own work
    DOWAIT();
  }
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(backend.waitprocessing, 0);
}

TEST_F(Timing, FirstScheduleIsHalfAPeriodAhead) {
  schedule_tick(20, 0);
  EXPECT_DOUBLE_EQ(next_tick_time(), now + 0.010);
  // Ticks that keep up advance by exactly one period.
  double before = next_tick_time();
  now = before;
  schedule_tick(20, 0);
  EXPECT_DOUBLE_EQ(next_tick_time(), before + 0.020);
}

TEST_F(Timing, LateTickDoesNotCatchUp) {
  schedule_tick(20, 0);
  DOWAIT();
  // The work of this tick takes three periods.
  now += 0.060;
  schedule_tick(20, 0);
  EXPECT_DOUBLE_EQ(next_tick_time(), now + 0.010);
  // A schedule far ahead is pulled back to one and a half periods.
  schedule_tick(20, 0);
  schedule_tick(20, 0);
  schedule_tick(20, 0);
  EXPECT_DOUBLE_EQ(next_tick_time(), now + 0.030);
}

TEST_F(Timing, WaitSleepsInStepsOfOneToFiveMilliseconds) {
  for (double ms : {2.0, 16.666, 55.0, 200.0}) {
    sleeps.clear();
    backend.waitprocessing = 0;
    schedule_tick(ms, 0);
    double deadline = next_tick_time();
    DOWAIT();
    ASSERT_FALSE(sleeps.empty()) << ms;
    for (std::int32_t s : sleeps) {
      EXPECT_GE(s, 1) << ms;
      EXPECT_LE(s, 5) << ms;
    }
    // io_waitprocessing before every sleep; the wait ends at most half a
    // millisecond early.
    EXPECT_EQ(backend.waitprocessing, std::int32_t(sleeps.size()));
    EXPECT_GT(now, deadline - 0.0005) << ms;
    EXPECT_LT(now, deadline + 0.005) << ms;
  }
}

TEST_F(Timing, HalfAMillisecondEarlyCountsAsArrived) {
  schedule_tick(20, 0);
  now = next_tick_time() - 0.0004;
  DOWAIT();
  EXPECT_TRUE(sleeps.empty());
  now = next_tick_time() - 0.0006;
  schedule_tick(20, 0);
  now = next_tick_time() - 0.0006;
  DOWAIT();
  EXPECT_EQ(sleeps, std::vector<std::int32_t>{1});
}

TEST_F(Timing, FlagTimeFiresAboutEveryFourthTick) {
  std::vector<int> fired;
  for (int tick = 0; tick < 40; tick++) {
    double before = flag_time();
    schedule_tick(55, 200);
    // A moved flag time always lies at least 16.5 ms after the schedule.
    if (flag_time() != before) {
      EXPECT_GE(flag_time(), now + 0.0165 - 1e-9);
    }
    if (DOWAIT()) fired.push_back(tick);
  }
  ASSERT_FALSE(fired.empty());
  EXPECT_EQ(fired[0], 0);
  for (std::size_t i = 1; i < fired.size(); i++) {
    int gap = fired[i] - fired[i - 1];
    EXPECT_TRUE(gap == 3 || gap == 4) << gap;
  }
  EXPECT_GE(fired.size(), 9u);
  EXPECT_LE(fired.size(), 11u);
}

TEST_F(Timing, ShortFlagPeriodStillWaits16AndAHalfMilliseconds) {
  schedule_tick(1, 1);
  DOWAIT();
  EXPECT_NEAR(flag_time() - 1000.0, 0.0165, 1e-9);
}

TEST_F(Timing, FlashCounterAndToggle) {
  set_speed_control(false);
  for (int i = 0; i < 3; i++) {
    schedule_tick(16, 0);
    DOWAIT();
  }
  EXPECT_EQ(ui_flash_counter(), 3);
  EXPECT_EQ(ui_flash_toggle(), 1);
  EXPECT_EQ(graphics_hooks().tick_counter(), 3);
}

TEST_F(Timing, SlowWaitIsLoggedWithTheOvershoot) {
  gfx_options().log_slow = true;
  schedule_tick(20, 0);
  double deadline = next_tick_time();
  // The backend's event processing stalls for 150 ms.
  set_slot(&BackendProcs::io_waitprocessing, [] { now += 0.150; });
  now = deadline - 0.002;
  DOWAIT();
  // 2 ms early, the 150 ms stall, then the shortest sleep: 149 ms late.
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"DOWAIT() took 149ms"});
  sink.clear();
  // Lateness counts from the deadline or from the start of the wait,
  // whichever is later: a frame that was already late is not reported.
  set_slot(&BackendProcs::io_waitprocessing, [] { now += 0.099; });
  schedule_tick(20, 0);
  now = next_tick_time() + 0.5;
  DOWAIT();
  schedule_tick(20, 0);
  now = next_tick_time() - 0.001;
  DOWAIT();
  EXPECT_TRUE(sink.empty()) << testing::PrintToString(sink.texts());
}

}  // namespace
